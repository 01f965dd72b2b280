import { lazy, Suspense } from "react";
import "../../styles/exam/EssayAnswer.css";

// The rich editor is most of the exam screen's script, and objective questions never use it: it is
// fetched when a written question is first shown (or sooner, see `prepareAnswerEditor`), so
// opening the exam screen does not wait for it.
const loadEditor = () => import("../../ui/inputs/richEditor/TextEditor");
const TextEditor = lazy(() => loadEditor().then((module) => ({ default: module.TextEditor })));

/**
 * Starts fetching the answer editor without showing it, so a written question reached later finds
 * it ready. Safe to call any number of times: the module is fetched once.
 */
export function prepareAnswerEditor(): void {
  void loadEditor();
}

/**
 * Stands where the editor will be while its code arrives. It is plainly not an input: no caret, no
 * focus, no text-box role, and a busy state for assistive technology. A box that looked ready but
 * had no editor behind it would swallow the student's first words.
 */
function PendingAnswer() {
  return (
    <div className="answer-pending" role="status" aria-busy="true">
      Preparing the answer box…
    </div>
  );
}

/** The written answer of a theory question; its owner keys it per position so text never carries over. */
export function EssayAnswer({ value, onChange, labelledBy }: { value: string; onChange: (html: string) => void; labelledBy?: string }) {
  return (
    <Suspense fallback={<PendingAnswer />}>
      <TextEditor value={value} onChange={onChange} labelledBy={labelledBy} />
    </Suspense>
  );
}
