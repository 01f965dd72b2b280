import { useEffect, useRef } from "react";
import { useModalFocus } from "../../hooks/useModalFocus";

/**
 * Covers the screen once time is up and the exam waits for the student to hand in. It holds the
 * focus (its button, or the card while the button is disabled during the hand-in), and gives it back
 * when added time closes it.
 */
export function TimeUpDialog({ submitting, onSubmit }: { submitting: boolean; onSubmit: () => void }) {
  const card = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const keepFocus = useModalFocus(card, button);
  // Pressed, the button is disabled and drops the focus; the card keeps it, so Tab cannot wander
  // behind the veil while the hand-in is on its way.
  useEffect(() => {
    if (submitting && !card.current?.contains(document.activeElement)) card.current?.focus({ preventScroll: true });
  }, [submitting]);
  return (
    <div className="timeup-veil">
      <div
        className="timeup-card"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="timeup-title"
        tabIndex={-1}
        ref={card}
        onKeyDown={keepFocus}
      >
        <h2 id="timeup-title">Time&apos;s up</h2>
        <p>Your answers have been saved. You can&apos;t change them any more. Press Submit to hand them in.</p>
        <button ref={button} type="button" disabled={submitting} onClick={onSubmit}>
          {submitting ? "Submitting…" : "Submit"}
        </button>
      </div>
    </div>
  );
}
