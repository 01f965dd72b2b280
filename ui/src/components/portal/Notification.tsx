import { useEffect } from "react";
import { resetNotification } from "../../store/NotificationStore";
import { useAppDispatch, useAppSelector } from "../../store/Store";
import "../styles/portal/Notification.css";
import { CheckIcon, CloseIcon } from "../ui/icons";
import { NOTICE_DURATION_MS } from "./noticeTimers";

/**
 * The notice: a loading veil, or a bar at the top of the window. The clearing timer belongs to the
 * kind: it starts when the kind changes and is not restarted by a new text of the same kind.
 *
 * The timer runs only while the page is seen. A notice raised while the window is hidden (the
 * violation counted for hiding it, above all) or still showing when it was hidden gets its whole
 * time again once the window is back: a student away for longer than the notice lasts would
 * otherwise never read it.
 */
export function Notification() {
  const { notify, result, message } = useAppSelector((state) => state.notification);
  const dispatch = useAppDispatch();

  useEffect(() => {
    if (!result) return;
    const duration = NOTICE_DURATION_MS[result];
    if (duration === undefined) return;
    let timer: number | undefined;
    const restart = () => {
      window.clearTimeout(timer);
      timer = document.visibilityState === "hidden" ? undefined : window.setTimeout(() => dispatch(resetNotification()), duration);
    };
    restart();
    document.addEventListener("visibilitychange", restart);
    return () => {
      document.removeEventListener("visibilitychange", restart);
      window.clearTimeout(timer);
    };
  }, [result, dispatch]);

  if (!notify || !result) return null;

  if (result === "loading") {
    return (
      <div className="notice-loading" role="status" aria-live="polite">
        <div className="notice-spinner" />
        <p className="notice-loading-text">{message}</p>
      </div>
    );
  }

  return (
    <div className="notice-strip">
      <div className={`notice-bar notice-${result}`} role={result === "error" ? "alert" : "status"}>
        <div className="notice-content">
          {result === "success" && <CheckIcon size="2rem" className="notice-icon" />}
          <span className="notice-message">{message}</span>
        </div>
        <button type="button" className="notice-close" aria-label="Close" onClick={() => dispatch(resetNotification())}>
          <CloseIcon size="2rem" />
        </button>
      </div>
    </div>
  );
}
