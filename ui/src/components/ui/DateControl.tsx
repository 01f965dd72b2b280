import "../styles/ui/DateControl.css";
import { formatDateControl } from "./dateText";
import { CalendarIcon } from "./icons";

/** Today's local date, taken when the control is drawn. */
export function DateControl() {
  return (
    <div className="cbt-date">
      <CalendarIcon size="1.25rem" />
      <span>{formatDateControl(new Date())}</span>
    </div>
  );
}
