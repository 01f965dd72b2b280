import { useEffect, useRef } from "react";

/** Covers the screen once time is up and the exam waits for the student to hand in. */
export function TimeUpDialog({ submitting, onSubmit }: { submitting: boolean; onSubmit: () => void }) {
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => button.current?.focus(), []);
  return (
    <div className="timeup-veil">
      <div className="timeup-card" role="alertdialog" aria-modal="true" aria-labelledby="timeup-title">
        <h2 id="timeup-title">Time&apos;s up</h2>
        <p>Your answers have been saved. You can&apos;t change them any more. Press Submit to hand them in.</p>
        <button ref={button} type="button" disabled={submitting} onClick={onSubmit}>
          {submitting ? "Submitting…" : "Submit"}
        </button>
      </div>
    </div>
  );
}
