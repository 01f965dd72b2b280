import { useId } from "react";

interface SettingsSwitchProps {
  label: string;
  help: string;
  on: boolean;
  onToggle: () => void;
}

/** A settings row: bold label and faint help at the left, the switch at the right. */
export function SettingsSwitch({ label, help, on, onToggle }: SettingsSwitchProps) {
  const id = useId();
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <span className="settings-label" id={`${id}-label`}>
          {label}
        </span>
        <span className="settings-help" id={`${id}-help`}>
          {help}
        </span>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-help`}
        className="settings-switch"
        onClick={onToggle}
      >
        <span className="settings-knob" />
      </button>
    </div>
  );
}
