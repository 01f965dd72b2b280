import { useEffect, useRef } from "react";
import { useLocation } from "react-router";
import { focusScreenHeading } from "../hooks/screenHeading";

/** How long a screen may take to load its code and data before its heading is given up on. */
const WAIT_MS = 5000;

/**
 * After a change of screen, moves the focus to the new screen's heading, so a screen reader reads
 * where the student now is and Tab starts from there. The first screen keeps the browser's own
 * start. Nothing moves when something on the new screen has taken the focus already (a dialog).
 */
export function RouteFocus() {
  const { pathname } = useLocation();
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    const free = () => {
      const active = document.activeElement;
      return !active || active === document.body || !active.isConnected;
    };
    const place = () => !free() || focusScreenHeading();
    if (place()) return;
    const watcher = new MutationObserver(() => {
      if (place()) watcher.disconnect();
    });
    watcher.observe(document.body, { childList: true, subtree: true });
    const stop = window.setTimeout(() => watcher.disconnect(), WAIT_MS);
    return () => {
      watcher.disconnect();
      window.clearTimeout(stop);
    };
  }, [pathname]);
  return null;
}
