import { useRef, useState } from "react";
import { useModalFocus } from "../hooks/useModalFocus";
import "../styles/guide/ExamGuide.css";
import { GuideSnippets } from "./GuideSnippets";
import { STEPS } from "./steps";

export interface ExamGuideProps {
  /** Called by "Skip", "Got it" and, before it leaves for the practice paper, "Try a practice exam". */
  onDismiss: () => void;
  /** Called after `onDismiss` by "Try a practice exam". */
  onTryPractice: () => void;
}

/**
 * The stepped walk through the exam interface, over the whole window. It starts at the first step
 * each time it is drawn; a click on the dark backdrop does nothing, so only its own buttons close it.
 */
export function ExamGuide({ onDismiss, onTryPractice }: ExamGuideProps) {
  const [index, setIndex] = useState(0);
  const step = STEPS[index];
  const last = index === STEPS.length - 1;
  const card = useRef<HTMLElement>(null);
  const keepFocus = useModalFocus(card);

  return (
    <div className="exam-guide-backdrop" data-guide>
      <section className="exam-guide" role="dialog" aria-modal="true" aria-labelledby="exam-guide-title" ref={card} onKeyDown={keepFocus}>
        <h2 id="exam-guide-title" className="exam-guide-title">
          {step.title}
        </h2>
        <ol className="exam-guide-dots" aria-label={`Step ${index + 1} of ${STEPS.length}`}>
          {STEPS.map((_, dot) => (
            <li key={dot} className={dot === index ? "exam-guide-dot exam-guide-dot-current" : "exam-guide-dot"} />
          ))}
        </ol>
        <p className="exam-guide-body">{step.body}</p>
        {step.snippet && <GuideSnippets snippet={step.snippet} />}
        {last && (
          <button
            type="button"
            className="exam-guide-practice"
            onClick={() => {
              onDismiss();
              onTryPractice();
            }}
          >
            Try a practice exam
          </button>
        )}
        <footer className="exam-guide-footer">
          <button type="button" className="exam-guide-skip" onClick={onDismiss}>
            Skip
          </button>
          <div className="exam-guide-moves">
            {index > 0 && (
              <button type="button" className="exam-guide-back" onClick={() => setIndex(index - 1)}>
                Back
              </button>
            )}
            {/* Focus starts on the way forward, so the keyboard alone walks the guide. */}
            <button type="button" className="exam-guide-next" autoFocus onClick={last ? onDismiss : () => setIndex(index + 1)}>
              {last ? "Got it" : "Next"}
            </button>
          </div>
        </footer>
      </section>
    </div>
  );
}
