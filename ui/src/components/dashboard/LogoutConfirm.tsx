import { useRef } from "react";
import { useModalFocus } from "../hooks/useModalFocus";
import { logoutLossWarning } from "../login/logout";

/**
 * Asks before a logout that would lose `count` answers no save has carried; Cancel is the default.
 * It holds the focus while open and gives it back to the Logout button when cancelled.
 */
export function LogoutConfirm({ count, onConfirm, onCancel }: { count: number; onConfirm: () => void; onCancel: () => void }) {
  const card = useRef<HTMLDivElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  const keepFocus = useModalFocus(card, cancel);
  return (
    <div className="logout-confirm-veil">
      <div
        className="logout-confirm-card"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="logout-confirm-title"
        aria-describedby="logout-confirm-text"
        ref={card}
        onKeyDown={(e) => {
          if (e.key === "Escape") onCancel();
          else keepFocus(e);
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
