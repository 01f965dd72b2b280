import type { MouseEvent, ReactNode } from "react";

export interface ToolButtonProps {
  title: string;
  onRun: () => void;
  /** Toggle buttons pass whether their state is on; plain actions leave it out. */
  active?: boolean;
  disabled?: boolean;
  className?: string;
  children: ReactNode;
}

/**
 * A toolbar button. It acts on mouse-down and suppresses the default, so the text selection and
 * the focus stay in the editing area; a keyboard press (a click with no pointer) acts too.
 */
export function ToolButton({ title, onRun, active, disabled, className, children }: ToolButtonProps) {
  const onMouseDown = (event: MouseEvent) => {
    event.preventDefault();
    if (event.button === 0 && !disabled) onRun();
  };
  const onClick = (event: MouseEvent) => {
    if (event.detail === 0 && !disabled) onRun();
  };
  const classes = ["rte-btn", active ? "on" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      title={title}
      aria-label={title}
      aria-pressed={active}
      disabled={disabled}
      onMouseDown={onMouseDown}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
