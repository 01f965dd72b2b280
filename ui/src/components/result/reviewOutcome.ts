import type { ReviewItem } from "../../records/examRecords";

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

// A formula is an element whose TeX sits in its `data-latex` attribute and which holds no text.
const TEX_IN_TAG = /data-latex\s*=\s*"([^"]*)"/gi;

/**
 * The plain form of an answer for comparing: every tag (from "<" to the next ">") becomes a
 * space, runs of white space collapse to one space, the ends are trimmed. A formula's TeX stays
 * in place of its tag: dropped with the tag, every formula option would read as the same empty
 * answer and each would be tagged as the student's and as the right one.
 */
export function reviewPlainAnswer(html: string): string {
  return html
    .replace(/<[^>]*>/g, (tag) => ` ${Array.from(tag.matchAll(TEX_IN_TAG), (m) => m[1]).join(" ")} `)
    .replace(/\s+/g, " ")
    .trim();
}

const squeeze = (html: string) => html.replace(/\s+/g, " ").trim();

/**
 * Two answers are the same when both are given and their plain forms are equal. Answers with no
 * text at all (a picture alone) are compared by their markup instead, since every one of them
 * has the same empty plain form.
 */
export function reviewSameAnswer(a: string | null | undefined, b: string | null | undefined): boolean {
  if (a === null || a === undefined || b === null || b === undefined) return false;
  const plainA = reviewPlainAnswer(a);
  const plainB = reviewPlainAnswer(b);
  if (plainA === "" && plainB === "") return squeeze(a) === squeeze(b);
  return plainA === plainB;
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
