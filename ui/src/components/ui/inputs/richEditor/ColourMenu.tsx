import { useEffect, useRef, useState } from "react";
import { EditorIcon, type IconName } from "./editorIcons";
import { ToolButton } from "./ToolButton";

export interface ColourMenuProps {
  title: string;
  icon: IconName;
  colours: readonly string[];
  /** The colour in force at the cursor, or null for none. */
  current: string | null;
  /** The full-width last entry that removes the colour. */
  noneLabel: string;
  onPick: (colour: string | null) => void;
  disabled?: boolean;
}

/** A colour button with a bar in the colour in force; mouse-down opens a swatch grid under it. */
export function ColourMenu({ title, icon, colours, current, noneLabel, onPick, disabled }: ColourMenuProps) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: globalThis.MouseEvent) => {
      if (!wrap.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside, true);
    return () => document.removeEventListener("mousedown", closeOutside, true);
  }, [open]);

  const pick = (colour: string | null) => {
    onPick(colour);
    setOpen(false);
  };

  return (
    <div className="rte-pop" ref={wrap}>
      <ToolButton title={title} className="rte-colour-btn" disabled={disabled} onRun={() => setOpen((o) => !o)}>
        <EditorIcon name={icon} />
        <span className="rte-colour-bar" style={{ background: current ?? "transparent" }} />
      </ToolButton>
      {open && (
        <div className="rte-pop-menu" role="menu" aria-label={title}>
          {colours.map((colour) => (
            <button
              key={colour}
              type="button"
              role="menuitem"
              className="rte-swatch"
              title={colour}
              aria-label={colour}
              style={{ background: colour }}
              onMouseDown={(event) => {
                event.preventDefault();
                pick(colour);
              }}
              onClick={(event) => event.detail === 0 && pick(colour)}
            />
          ))}
          <button
            type="button"
            role="menuitem"
            className="rte-swatch-none"
            onMouseDown={(event) => {
              event.preventDefault();
              pick(null);
            }}
            onClick={(event) => event.detail === 0 && pick(null)}
          >
            {noneLabel}
          </button>
        </div>
      )}
    </div>
  );
}
