import { memo, useEffect, useRef } from "react";
import { setResponse } from "../../../store/ExamStore";
import { selectAnswerAt } from "../../../store/selectors";
import { useAppDispatch, useAppSelector } from "../../../store/Store";
import { Radio } from "../../ui/Radio";
import { RenderHTML } from "../../ui/RenderHTML";
import type { Position, Question } from "../../../records/examRecords";
import { isAnswered, isObjectiveType } from "./answers";
import { EssayAnswer } from "./EssayAnswer";

export interface FlagState {
  openFor: string | null;
  comment: string;
  sending: boolean;
}

interface QuestionBlockProps {
  question: Question;
  at: Position;
  flag: FlagState;
  onToggleFlag: (questionId: string) => void;
  onFlagComment: (comment: string) => void;
  onSubmitFlag: () => void;
  /**
   * Called after an answer is recorded, with the position answered, whether it was a choice, and
   * whether the question counted as answered before it.
   */
  onAnswered: (at: Position, byChoice: boolean, answeredBefore: boolean) => void;
}

/** One question: its heading line, the flag panel, the text and picture, and the answer control. */
export const QuestionBlock = memo(function QuestionBlock(props: QuestionBlockProps) {
  const { question, at, flag } = props;
  const dispatch = useAppDispatch();
  const answer = useAppSelector((state) => selectAnswerAt(state, at));
  const flagOpen = flag.openFor === question.id;
  // The number and the text name the block, its options and its answer editor.
  const titleId = `question-title-${question.id}`;
  const textId = `question-text-${question.id}`;
  // A move made for the student (auto-advance, Next) removes the control that had the focus;
  // the new question's heading takes it, so the keyboard carries on from the question shown.
  useEffect(() => {
    const active = document.activeElement;
    if (active && active !== document.body && active.isConnected) return;
    document.getElementById(titleId)?.focus({ preventScroll: true });
  }, [titleId]);

  const record = (response: string, byChoice: boolean) => {
    dispatch(setResponse({ ...at, response }));
    props.onAnswered(at, byChoice, isAnswered(answer));
  };

  return (
    <article className="question-block" aria-labelledby={titleId}>
      <div className="question-head">
        <span className="question-number" id={titleId} data-route-heading tabIndex={-1}>
          Question {at.question + 1}
        </span>
        <span className="question-faint">{question.questionType}</span>
        {question.difficulty && <span className="question-faint">{question.difficulty}</span>}
        <span className="question-points">{question.points ?? 0} Points</span>
        <button type="button" className="question-flag" onClick={() => props.onToggleFlag(question.id)}>
          {flagOpen ? "Cancel" : "Flag this question"}
        </button>
      </div>
      {flagOpen && (
        <FlagPanel comment={flag.comment} sending={flag.sending} onChange={props.onFlagComment} onSubmit={props.onSubmitFlag} />
      )}
      <div className={question.image ? "question-body with-image" : "question-body"}>
        <RenderHTML html={question.question} className="question-text" id={textId} />
        {question.image && <img src={question.image} alt="question illustration" className="question-image" />}
      </div>
      {isObjectiveType(question.questionType) ? (
        <div className="question-options" role="radiogroup" aria-labelledby={`${titleId} ${textId}`}>
          {(question.options ?? []).map((option, i) => (
            <Radio
              key={`${i}-${option}`}
              name={`answer-${question.id}`}
              id={`${question.id}-${i}`}
              value={option}
              label={option}
              checked={answer === option}
              onChange={(value) => record(value, true)}
            />
          ))}
          {typeof answer === "string" && answer !== "" && (
            <button type="button" className="question-clear" onClick={() => record("", false)}>
              Clear answer
            </button>
          )}
        </div>
      ) : (
        <EssayAnswer
          key={`${at.subject}-${at.section}-${at.question}`}
          value={answer ?? ""}
          onChange={(html) => record(html, false)}
          labelledBy={`${titleId} ${textId}`}
        />
      )}
    </article>
  );
});

function FlagPanel(props: { comment: string; sending: boolean; onChange: (c: string) => void; onSubmit: () => void }) {
  const field = useRef<HTMLTextAreaElement>(null);
  // The panel sits under the sticky question head. Focusing alone scrolls the box to the top edge in
  // WebKit, where the head covers it; scrolling it into view with its scroll margin keeps it visible.
  useEffect(() => {
    const box = field.current;
    if (!box) return;
    box.focus({ preventScroll: true });
    // (jsdom, used by the unit tests, has no scrollIntoView)
    box.closest(".flag-panel")?.scrollIntoView?.({ block: "nearest" });
  }, []);
  return (
    <div className="flag-panel">
      <textarea
        ref={field}
        value={props.comment}
        placeholder="What's wrong with this question? (e.g. no correct option, unclear wording)"
        onChange={(e) => props.onChange(e.target.value)}
      />
      <button
        type="button"
        disabled={props.sending || props.comment.trim() === ""}
        onClick={props.onSubmit}
      >
        {props.sending ? "Submitting…" : "Submit flag"}
      </button>
    </div>
  );
}
