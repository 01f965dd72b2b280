import { useAppSelector } from "../../store/Store";
import "../styles/portal/StatusCard.css";
import { statusCardMainLabel, statusCardText } from "./statusCard";

export interface StatusCardProps {
  onMain: () => void;
  onCancel: () => void;
  countdownSecs: number;
}

/** The modal card of the exam screen; it never closes by itself. */
export function StatusCard({ onMain, onCancel, countdownSecs }: StatusCardProps) {
  const { notify, message, type, retries } = useAppSelector((state) => state.status);
  if (!notify) return null;
  return (
    <div className="status-veil">
      <div className="status-card" role="alertdialog" aria-modal="true">
        <p className="status-text">{statusCardText(message, countdownSecs)}</p>
        <div className="status-actions">
          <button type="button" className="status-main" onClick={onMain}>
            {statusCardMainLabel(type, retries)}
          </button>
          {type === "warning" && (
            <button type="button" className="status-cancel" onClick={onCancel}>
              Cancel
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
