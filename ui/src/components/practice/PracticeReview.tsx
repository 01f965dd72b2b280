import { RenderHTML } from "../ui/RenderHTML";
import { practiceOutcome, type PracticeReviewItem } from "./practiceReview";

/** One card per scored question of a generated practice, bordered by its outcome. */
export function PracticeReview({ items }: { items: readonly PracticeReviewItem[] }) {
  return (
    <section className="practice-review" aria-label="Practice review">
      {items.map((item) => {
        const outcome = practiceOutcome(item);
        const answered = item.studentAnswer !== null && item.studentAnswer !== "";
        return (
          <article key={item.id} className={`practice-review-card practice-review-${outcome}`} data-outcome={outcome}>
            <RenderHTML html={item.question} className="practice-review-question" />
            <div className="practice-review-row">
              <span className="practice-review-label">Your answer:</span>
              {answered ? (
                <RenderHTML html={item.studentAnswer ?? ""} className={`practice-review-answer practice-review-answer-${outcome}`} />
              ) : (
                <span className={`practice-review-answer practice-review-answer-${outcome}`}>(no answer)</span>
              )}
            </div>
            {item.isCorrect === false && (
              <div className="practice-review-row">
                <span className="practice-review-label">Correct answer:</span>
                {item.correctAnswer ? (
                  <RenderHTML html={item.correctAnswer} className="practice-review-answer practice-review-answer-right" />
                ) : (
                  <span className="practice-review-answer practice-review-answer-right">—</span>
                )}
              </div>
            )}
            {item.explanation && <RenderHTML html={item.explanation} className="practice-review-explanation" />}
          </article>
        );
      })}
    </section>
  );
}
