import type { ReactNode } from "react";
import type { ReviewItem } from "../../records/examRecords";
import { RenderHTML } from "../ui/RenderHTML";
import { ClockIcon, CrossCircleIcon, MinusCircleIcon, TickCircleIcon } from "../ui/icons";
import { reviewMarksText, reviewOptionLetter, reviewOptionMarks, reviewOutcomeOf, type ReviewOutcome } from "./reviewOutcome";

const hasText = (value: string | null | undefined): value is string => typeof value === "string" && value !== "";

function OutcomePill({ outcome }: { outcome: ReviewOutcome }) {
  switch (outcome) {
    case "pending":
      return (
        <span className="review-pill review-pill-pending">
          <ClockIcon /> Waiting for your teacher to mark
        </span>
      );
    case "unanswered":
      return (
        <span className="review-pill review-pill-unanswered">
          <MinusCircleIcon /> Not answered
        </span>
      );
    case "right":
      return (
        <span className="review-pill review-pill-right">
          <TickCircleIcon /> Correct
        </span>
      );
    case "wrong":
      return (
        <span className="review-pill review-pill-wrong">
          <CrossCircleIcon /> Wrong
        </span>
      );
    case "answered":
      return null;
    default: {
      const unknown: never = outcome;
      throw new Error(`unknown review outcome ${String(unknown)}`);
    }
  }
}

function Block({ label, tone, children }: { label: string; tone?: "good"; children: ReactNode }) {
  return (
    <div className={tone === "good" ? "review-block review-block-good" : "review-block"}>
      <p className="review-block-label">{label}</p>
      {children}
    </div>
  );
}

function Options({ item, options }: { item: ReviewItem; options: string[] }) {
  return (
    <ol className="review-options">
      {options.map((option, index) => {
        const marks = reviewOptionMarks(item, option);
        const classes = ["review-option"];
        if (marks.right) classes.push("review-option-right");
        if (marks.mine) classes.push(marks.wrong ? "review-option-wrong" : "review-option-mine");
        return (
          <li key={index} className={classes.join(" ")}>
            <span className="review-option-letter">{reviewOptionLetter(index)}</span>
            <RenderHTML html={option} className="review-option-text" />
            {(marks.mine || marks.right) && (
              <span className="review-option-tags">
                {marks.mine && <span className="review-tag review-tag-mine">Your answer</span>}
                {marks.right && <span className="review-tag review-tag-right">Correct answer</span>}
              </span>
            )}
          </li>
        );
      })}
    </ol>
  );
}

function WrittenAnswer({ item }: { item: ReviewItem }) {
  return (
    <>
      {item.studentAnswer !== null && item.studentAnswer !== undefined && (
        <Block label="Your answer">
          {item.answered ? (
            <RenderHTML html={item.studentAnswer} source="editor" />
          ) : (
            <p className="review-muted">You didn&apos;t answer this question.</p>
          )}
        </Block>
      )}
      {hasText(item.correctAnswer) && (
        <Block label={item.questionType === "ESSAY" ? "What a good answer covers" : "Correct answer"} tone="good">
          <RenderHTML html={item.correctAnswer} />
        </Block>
      )}
    </>
  );
}

/** One reviewed question: its outcome, marks, the answers compared, the comment and the why. */
export function ReviewCard({ item }: { item: ReviewItem }) {
  const outcome = reviewOutcomeOf(item);
  const marks = reviewMarksText(item);
  const options = Array.isArray(item.options) ? item.options : [];
  return (
    <article className={`review-card review-card-${outcome}`} data-outcome={outcome}>
      <header className="review-card-head">
        <h4>Question {item.number}</h4>
        <OutcomePill outcome={outcome} />
        {marks && <span className="review-marks">{marks}</span>}
      </header>
      <RenderHTML html={item.question} className="review-question" />
      {options.length > 0 ? <Options item={item} options={options} /> : <WrittenAnswer item={item} />}
      {hasText(item.feedback) && (
        <Block label="Marker's comment">
          <RenderHTML html={item.feedback} />
        </Block>
      )}
      {hasText(item.explanation) && (
        <section className="review-explanation">
          <p className="review-block-label">Explanation</p>
          <RenderHTML html={item.explanation} />
        </section>
      )}
    </article>
  );
}
