import type { ReviewItem } from "../exam/records/examRecords";

/** How one reviewed question came out; "answered" is answered but not (visibly) marked. */
export type ReviewOutcome = "pending" | "unanswered" | "right" | "wrong" | "answered";

/**
 * The outcome of a review item, by the first rule that holds: waiting for a teacher, not answered,
 * marked right, marked wrong, else answered. A pending item is pending even when unanswered.
 */
export function reviewOutcomeOf(item: ReviewItem): ReviewOutcome {
  if (item.pending === true) return "pending";
  if (item.answered === false) return "unanswered";
  if (item.isCorrect === true) return "right";
  if (item.isCorrect === false) return "wrong";
  return "answered";
}

/**
 * The plain form of an answer for comparing: every tag (from "<" to the next ">") becomes a
 * space, runs of white space collapse to one space, the ends are trimmed.
 */
export function reviewPlainAnswer(html: string): string {
  return html.replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").trim();
}

/** Two answers are the same when both are given and their plain forms are equal. */
export function reviewSameAnswer(a: string | null | undefined, b: string | null | undefined): boolean {
  if (a === null || a === undefined || b === null || b === undefined) return false;
  return reviewPlainAnswer(a) === reviewPlainAnswer(b);
}

export interface ReviewOptionMarks {
  /** The option the student chose. */
  mine: boolean;
  /** The right option. */
  right: boolean;
  /** The student's option of an item marked wrong: drawn red instead of dark. */
  wrong: boolean;
}

/** How an option of an objective item is drawn; an option can be both mine and right. */
export function reviewOptionMarks(item: ReviewItem, option: string): ReviewOptionMarks {
  const mine = reviewSameAnswer(option, item.studentAnswer);
  const right = reviewSameAnswer(option, item.correctAnswer);
  return { mine, right, wrong: mine && item.isCorrect === false };
}

/** "2/3 marks", "1/1 mark"; null unless both the score and the marks available were sent. */
export function reviewMarksText(item: ReviewItem): string | null {
  const { score, maxScore } = item;
  if (typeof score !== "number" || typeof maxScore !== "number") return null;
  return `${score}/${maxScore} mark${maxScore === 1 ? "" : "s"}`;
}

/** Option letters by position: A, B, … Z, then AA, AB, … should a question ever carry more. */
export function reviewOptionLetter(index: number): string {
  let n = index;
  let letters = "";
  do {
    letters = String.fromCharCode(65 + (n % 26)) + letters;
    n = Math.floor(n / 26) - 1;
  } while (n >= 0);
  return letters;
}
