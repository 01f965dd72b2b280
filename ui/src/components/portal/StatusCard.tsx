import { useRef } from "react";
import type { StatusState } from "../../store/PortalStore";
import { useAppSelector } from "../../store/Store";
import { useModalFocus } from "../hooks/useModalFocus";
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
  return <Card {...{ onMain, onCancel, countdownSecs, message, type, retries }} />;
}

function Card({ onMain, onCancel, countdownSecs, message, type, retries }: StatusCardProps & Omit<StatusState, "notify">) {
  const card = useRef<HTMLDivElement>(null);
  const keepFocus = useModalFocus(card);
  return (
    <div className="status-veil">
      <div className="status-card" role="alertdialog" aria-modal="true" aria-labelledby="status-card-text" ref={card} onKeyDown={keepFocus}>
        <p className="status-text" id="status-card-text">{statusCardText(message, countdownSecs)}</p>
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
