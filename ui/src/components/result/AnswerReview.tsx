import { useState } from "react";
import type { ReviewItem } from "../../records/examRecords";
import "../styles/result/AnswerReview.css";
import { ReviewCard } from "./ReviewCard";
import { reviewFilterButtons, reviewGroups, reviewShown, type ReviewFilter } from "./reviewList";

/** The question-by-question review of a handed-in paper, filtered by outcome and grouped by paper. */
export function AnswerReview({ items }: { items: readonly ReviewItem[] }) {
  const [filter, setFilter] = useState<ReviewFilter>("all");
  const buttons = reviewFilterButtons(items);
  const groups = reviewGroups(reviewShown(items, filter));

  return (
    <section className="answer-review" aria-label="Answer review">
      <h2>Review your answers</h2>
      <div className="review-filters" role="tablist" aria-label="Filter questions">
        {buttons.map((button) => (
          <button
            key={button.filter}
            type="button"
            role="tab"
            aria-selected={button.filter === filter}
            className={button.filter === filter ? "review-filter review-filter-chosen" : "review-filter"}
            onClick={() => setFilter(button.filter)}
          >
            {button.label}
            <span className="review-filter-count">{button.count}</span>
          </button>
        ))}
      </div>
      {groups.length === 0 && <p className="review-empty">No questions here.</p>}
      {groups.map((group) => (
        <div key={group.key} className="review-group">
          {group.title && <h3 className="review-group-title">{group.title}</h3>}
          {group.sections.map((section, index) => (
            <div key={index} className="review-section">
              {section.title && <h4 className="review-section-title">{section.title}</h4>}
              {section.items.map((item) => (
                <ReviewCard key={item.id} item={item} />
              ))}
            </div>
          ))}
        </div>
      ))}
    </section>
  );
}
