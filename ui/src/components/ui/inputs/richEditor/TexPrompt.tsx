import { useState, type KeyboardEvent } from "react";
import type { FormulaKind } from "./editorExtensions";
import type { MathDialogProps } from "./mathDialog";

/**
 * A plain TeX prompt standing in for the symbol dialog: the student types the formula's TeX and
 * chooses whether it goes in the line or on its own line. It speaks the dialog's interface, so
 * the editor does not change when the full dialog takes its place.
 */
export function TexPrompt({ initialTex, editing, selectionText, defaultPlacement, onInsertFormula, onClose }: MathDialogProps) {
  const [tex, setTex] = useState(initialTex || selectionText.trim());
  const [placement, setPlacement] = useState<FormulaKind>(defaultPlacement);
  const blank = tex.trim() === "";
  const insert = () => {
    if (!blank) onInsertFormula(tex.trim(), editing ? "inline" : placement);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    } else if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      insert();
    }
  };
  const title = editing ? "Edit formula" : "Insert maths";
  return (
    <div
      className="rte-tex-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="rte-tex-box" role="dialog" aria-modal="true" aria-label={title}>
        <div className="rte-tex-head">
          <span>∑ {title}</span>
          <button type="button" className="rte-btn" aria-label="Close" onClick={onClose}>
            ×
          </button>
        </div>
        <label className="rte-tex-label" htmlFor="rte-tex-field">
          Formula (LaTeX)
        </label>
        <textarea
          id="rte-tex-field"
          className="rte-tex-field"
          autoFocus
          spellCheck={false}
          value={tex}
          placeholder="e.g.  \frac{-b \pm \sqrt{b^2-4ac}}{2a}"
          onChange={(event) => setTex(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <div className="rte-tex-foot">
          {!editing && (
            <div className="rte-tex-place" role="group" aria-label="Placement">
              <button type="button" className={placement === "inline" ? "rte-btn on" : "rte-btn"} aria-pressed={placement === "inline"} onClick={() => setPlacement("inline")}>
                In the line
              </button>
              <button type="button" className={placement === "block" ? "rte-btn on" : "rte-btn"} aria-pressed={placement === "block"} onClick={() => setPlacement("block")}>
                On its own line
              </button>
            </div>
          )}
          <button type="button" className="rte-btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="rte-btn rte-tex-insert" disabled={blank} onClick={insert}>
            {editing ? "Save" : "Insert"} (Ctrl+Enter)
          </button>
        </div>
      </div>
    </div>
  );
}
