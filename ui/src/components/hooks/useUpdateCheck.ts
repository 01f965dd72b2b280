import { useCallback, useEffect, useReducer, useRef } from "react";
import { checkForUpdate, downloadAndInstallUpdate, getHostBridge, restartHost, type HostBridge } from "./hostBridge";
import { initialUpdateNoticeState, RECHECK_INTERVAL_MS, updateNoticeReducer, type UpdateNoticeState } from "./updateCheckState";

export interface UpdateCheck {
  state: UpdateNoticeState;
  /** "Update Now": download, verify and install the offered release. */
  startUpdate: () => void;
  /** "Later" or the close button: hide the card; this release is not offered again. */
  dismiss: () => void;
  /** "Restart Now". */
  restart: () => void;
}

/**
 * Checks for a newer release at mount and every six hours, only inside the desktop host. Checks
 * and downloads run in the background: their failures go to the console, never to the student.
 */
export function useUpdateCheck(bridge: HostBridge | null = getHostBridge()): UpdateCheck {
  const [state, dispatch] = useReducer(updateNoticeReducer, initialUpdateNoticeState);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    if (!bridge) return;
    const check = () => {
      checkForUpdate(bridge).then(
        (update) => {
          if (update && mounted.current) dispatch({ type: "updateFound", update });
        },
        (error: unknown) => console.error("Update check failed:", error),
      );
    };
    check();
    const timer = setInterval(check, RECHECK_INTERVAL_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, [bridge]);

  const update = state.update;
  const startUpdate = useCallback(() => {
    if (!bridge || !update) return;
    dispatch({ type: "downloadStarted" });
    downloadAndInstallUpdate(bridge, update.rid, (event) => {
      if (mounted.current) dispatch({ type: "downloadEvent", event });
    }).then(
      () => {
        if (mounted.current) dispatch({ type: "downloadCompleted" });
      },
      (error: unknown) => {
        console.error("Update download/install failed:", error);
        if (mounted.current) dispatch({ type: "downloadFailed" });
      },
    );
  }, [bridge, update]);

  const dismiss = useCallback(() => dispatch({ type: "dismissed" }), []);

  const restart = useCallback(() => {
    if (!bridge) return;
    restartHost(bridge).catch((error: unknown) => console.error("Restart failed:", error));
  }, [bridge]);

  return { state, startUpdate, dismiss, restart };
}
