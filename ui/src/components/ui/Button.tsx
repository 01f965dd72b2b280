import type { CSSProperties, ReactNode } from "react";
import "../styles/ui/Button.css";

export interface ButtonProps {
  onClick?: () => void;
  type?: "button" | "submit";
  disabled?: boolean;
  style?: CSSProperties;
  className?: string;
  children?: ReactNode;
  title?: string;
  /** Drawn greyed and answering nothing, but still focusable, so a screen reader says why. */
  inactive?: boolean;
}

/** The shared button: the caller's style over the base look. */
export function Button({ onClick, type = "button", disabled, style, className, children, title, inactive }: ButtonProps) {
  return (
    <button
      type={type}
      className={className ? `cbt-button ${className}` : "cbt-button"}
      style={style}
      disabled={disabled}
      onClick={onClick}
      title={title}
      aria-disabled={inactive || undefined}
    >
      {children}
    </button>
  );
}
