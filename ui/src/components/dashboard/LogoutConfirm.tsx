import { useEffect, useRef } from "react";
import { logoutLossWarning } from "../login/logout";

/** Asks before a logout that would lose `count` answers no save has carried; Cancel is the default. */
export function LogoutConfirm({ count, onConfirm, onCancel }: { count: number; onConfirm: () => void; onCancel: () => void }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  return (
    <div className="logout-confirm-veil">
      <div
        className="logout-confirm-card"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="logout-confirm-title"
        aria-describedby="logout-confirm-text"
        onKeyDown={(e) => {
          if (e.key === "Escape") onCancel();
        }}
      >
        <h2 id="logout-confirm-title">Log out?</h2>
        <p id="logout-confirm-text">{logoutLossWarning(count)}</p>
        <div className="logout-confirm-actions">
          <button ref={cancel} type="button" className="logout-confirm-cancel" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="logout-confirm-go" onClick={onConfirm}>
            Log out anyway
          </button>
        </div>
      </div>
    </div>
  );
}
