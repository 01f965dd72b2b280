import type { SVGProps } from "react";
import { useUpdateCheck } from "../hooks/useUpdateCheck";
import type { HostBridge } from "../hooks/hostBridge";
import { CloseIcon } from "./icons";
import "../styles/ui/UpdateNotice.css";

const DownloadIcon = (p: SVGProps<SVGSVGElement>) => (
  <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" {...p}>
    <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
    <path d="m7 10 5 5 5-5" />
    <path d="M12 15V3" />
  </svg>
);

const RefreshIcon = (p: SVGProps<SVGSVGElement>) => (
  <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" {...p}>
    <path d="M21 12a9 9 0 1 1-2.64-6.36L21 8" />
    <path d="M21 3v5h-5" />
  </svg>
);

/**
 * Offers a newer release of the desktop client in a card at the bottom right, and downloads it
 * only when the student asks. Draws nothing outside the desktop host or with nothing to offer.
 * `bridge` is for tests; the app uses the host's own.
 */
export function UpdateNotice({ bridge }: { bridge?: HostBridge | null }) {
  const { state, startUpdate, dismiss, restart } = useUpdateCheck(bridge);
  const { status, update, progress } = state;
  if (status === "idle" || !update) return null;

  return (
    <aside className="update-notice" aria-live="polite">
      <div className="update-notice__header">
        <DownloadIcon className="update-notice__icon" />
        <span className="update-notice__title">{status === "ready" ? "Update ready" : `Update v${update.version} available`}</span>
        {status === "available" && (
          <button type="button" className="update-notice__close" aria-label="Dismiss" onClick={dismiss}>
            <CloseIcon size="14px" />
          </button>
        )}
      </div>
      {status === "available" && update.body && <div className="update-notice__notes">{update.body}</div>}
      {status === "downloading" && (
        <div className="update-notice__bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress}>
          <div className="update-notice__fill" style={{ width: `${progress}%` }} />
        </div>
      )}
      <div className="update-notice__actions">
        {status === "available" && (
          <>
            <button type="button" className="update-notice__later" onClick={dismiss}>
              Later
            </button>
            <button type="button" className="update-notice__primary" onClick={startUpdate}>
              Update Now
            </button>
          </>
        )}
        {status === "downloading" && <span className="update-notice__percent">{progress}%</span>}
        {status === "ready" && (
          <button type="button" className="update-notice__primary" onClick={restart}>
            <RefreshIcon />
            Restart Now
          </button>
        )}
      </div>
    </aside>
  );
}
