// The practice result's review rows, read from a result stored in local storage: stray entries are
// not questions, and nothing here trusts a field's type.

export interface PracticeReviewItem {
  id: string;
  question: string;
  studentAnswer: string | null;
  correctAnswer: string | null;
  isCorrect: boolean | null;
  explanation: string | null;
}

export type PracticeOutcome = "right" | "wrong" | "unmarked";

const text = (v: unknown): string | null => (typeof v === "string" ? v : null);

/** The review items of a generated practice's result, in the server's order; [] for the tutorial. */
export function practiceReviewItems(result: unknown): PracticeReviewItem[] {
  const list = (result as { responses?: unknown } | null)?.responses;
  if (!Array.isArray(list)) return [];
  return list
    .filter((r): r is Record<string, unknown> => typeof r === "object" && r !== null)
    .map((r, index) => ({
      id: text(r.id) ?? String(index),
      question: text(r.question) ?? "",
      studentAnswer: text(r.studentAnswer),
      correctAnswer: text(r.correctAnswer),
      isCorrect: typeof r.isCorrect === "boolean" ? r.isCorrect : null,
      explanation: text(r.explanation),
    }));
}

/** Green for a right answer, red for a wrong one, amber when the server did not say. */
export function practiceOutcome(item: PracticeReviewItem): PracticeOutcome {
  if (item.isCorrect === true) return "right";
  if (item.isCorrect === false) return "wrong";
  return "unmarked";
}

/** The score as shown: the first grade's percentage and "%", or "—" without a grade. */
export function practiceScoreText(result: unknown): string {
  const grades = (result as { grades?: unknown } | null)?.grades;
  const first = Array.isArray(grades) ? (grades[0] as { percentage?: unknown } | undefined) : undefined;
  const percentage = first?.percentage;
  return typeof percentage === "number" && Number.isFinite(percentage) ? `${percentage}%` : "—";
}
