import "../styles/ui/Radio.css";
import { RenderHTML } from "./RenderHTML";

export interface RadioProps {
  name: string;
  id: string;
  value: string;
  onChange?: (value: string) => void;
  checked?: boolean;
  defaultChecked?: boolean;
  /** An HTML fragment; option texts may hold formatting and formulas. */
  label: string;
}

/** A radio button with its label bound by `id`, so a click on the label selects it. */
export function Radio({ name, id, value, onChange, checked, defaultChecked, label }: RadioProps) {
  return (
    <div className="cbt-radio">
      <input
        type="radio"
        name={name}
        id={id}
        value={value}
        checked={checked}
        defaultChecked={defaultChecked}
        onChange={() => onChange?.(value)}
      />
      <label htmlFor={id}>
        <RenderHTML html={label} />
      </label>
    </div>
  );
}
