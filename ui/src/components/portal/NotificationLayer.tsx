import { createPortal } from "react-dom";
import { Notification } from "./Notification";
import { PauseOverlay } from "./PauseOverlay";

function mountPoint(id: string): HTMLElement | null {
  return typeof document === "undefined" ? null : document.getElementById(id);
}

/**
 * The notice and the pause overlay, drawn outside the screens' tree into their own mount points.
 * Drawn by the sign-in, dashboard, briefing and exam screens while they are shown.
 */
export function NotificationLayer() {
  const notice = mountPoint("notification");
  const overlay = mountPoint("overlay");
  return (
    <>
      {notice ? createPortal(<Notification />, notice) : <Notification />}
      {overlay ? createPortal(<PauseOverlay />, overlay) : <PauseOverlay />}
    </>
  );
}
