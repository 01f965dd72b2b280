import { useState, type CSSProperties, type ReactNode } from "react";
import "../styles/ui/TextField.css";
import { isFieldValueInvalid, type TextFieldType } from "./textFieldRules";

export interface TextFieldProps {
  value?: string;
  setValue: (value: string) => void;
  /** Show `value` and report the text as typed; otherwise report it trimmed. */
  useValue?: boolean;
  type?: TextFieldType;
  placeholderIfValid?: string;
  placeholderIfInvalid?: string;
  IsTouched?: boolean;
  setIsTouched?: (touched: boolean) => void;
  icon?: ReactNode;
  id?: string;
  min?: string | number;
  max?: string | number;
  autoFocus?: boolean;
  autoComplete?: string;
  onFocus?: () => void;
  onBlur?: () => void;
  style?: CSSProperties;
}

/** The shared text field; its rule is checked only once it has been touched. */
export function TextField(props: TextFieldProps) {
  const { value = "", setValue, useValue, type, IsTouched, setIsTouched, icon, style } = props;
  const [typed, setTyped] = useState(value);
  const [active, setActive] = useState(false);
  const shown = useValue ? value : typed;
  // The rule judges what the owner receives: the value as typed, or trimmed.
  const reported = useValue ? value : typed.trim();
  const invalid = Boolean(IsTouched) && isFieldValueInvalid(type, reported);
  const inputType = type === "telephone" ? "number" : (type ?? "text");

  const className = ["cbt-field", type === "date" ? "cbt-field-date" : "", active ? "active" : "", invalid ? "invalid" : ""]
    .filter(Boolean)
    .join(" ");

  return (
    <div
      className={className}
      style={style}
      onFocus={() => {
        setActive(true);
        props.onFocus?.();
      }}
      onBlur={() => {
        setActive(false);
        setIsTouched?.(true);
        props.onBlur?.();
      }}
    >
      {icon}
      <input
        id={props.id}
        type={inputType}
        value={shown}
        min={props.min}
        max={props.max}
        autoFocus={props.autoFocus}
        autoComplete={props.autoComplete}
        placeholder={invalid ? props.placeholderIfInvalid : props.placeholderIfValid}
        aria-invalid={invalid}
        onChange={(event) => {
          const text = event.target.value;
          if (useValue) {
            setValue(text);
          } else {
            setTyped(text);
            setValue(text.trim());
          }
        }}
      />
    </div>
  );
}
