// Reading a hand-in's answer: whether a refusal may mean the paper is in already, and the result
// of this session from the server's copy.
import type { OperationError } from "../../../helpers/graphqlErrors";
import type { ExamResult, Grade, ReviewItem } from "../../../records/examRecords";

/**
 * Whether a refused hand-in may mean the server holds the paper already (handed in by the server at
 * the violation limit, or our earlier hand-in whose answer never arrived): a CONFLICT refusal.
 */
export function mayBeHandedInAlready(error: OperationError): boolean {
  return error.code === "CONFLICT";
}

interface ResultDetail {
  sessionId?: string | null;
  grades?: Grade[] | null;
  review?: ReviewItem[] | null;
}

/**
 * The stored result (grades, review) from a `myExamResult` answer for `sessionId`; null when the
 * answer is missing, names another session or carries no grades.
 */
export function resultFromDetail(detail: ResultDetail | null | undefined, sessionId: string): ExamResult | null {
  if (!detail || detail.sessionId !== sessionId || !Array.isArray(detail.grades)) return null;
  return { grades: detail.grades, review: Array.isArray(detail.review) ? detail.review : [] };
}
