import type { ExamMeta, Position, QuestionPaper, ResponseEntry, Responses } from "../../../records/examRecords";
import { flattenResponses, groupResponsesForSubmission } from "../../../records/responses";
import { countAnsweredFlat, countTotalQuestions } from "../screen/answers";

export interface SavePayload {
  sessionId: string;
  responses: ResponseEntry[];
  timeUsedSecs: number;
  questionsAnswered: number;
  totalQuestions: number;
  lastTarget: Position;
}

/** Seconds the clock has run since the last begin or resume here: `initialTime` (missing 0) − time left. */
export function secondsUsed(meta: ExamMeta, timeLeft: number | null | undefined): number {
  return (meta.initialTime ?? 0) - (typeof timeLeft === "number" ? timeLeft : 0);
}

/** The save payload from the values current now; null when there is no session or nothing to save. */
export function buildSavePayload(args: {
  meta: ExamMeta;
  paper: QuestionPaper;
  responses: Responses;
  timeLeft: number | null | undefined;
  position: Position;
}): SavePayload | null {
  const { meta, paper, responses, timeLeft, position } = args;
  if (!meta.sessionId || responses.length === 0) return null;
  const flat = flattenResponses(responses);
  return {
    sessionId: meta.sessionId,
    responses: flat,
    timeUsedSecs: secondsUsed(meta, timeLeft),
    questionsAnswered: countAnsweredFlat(flat),
    totalQuestions: countTotalQuestions(paper),
    lastTarget: { subject: position.subject, section: position.section, question: position.question },
  };
}

/** The hand-in input from the values current now. */
export function buildSubmitInput(args: {
  meta: ExamMeta;
  paper: QuestionPaper;
  responses: Responses;
  timeLeft: number | null | undefined;
  studentId: string | undefined;
}) {
  const { meta, paper, responses, timeLeft, studentId } = args;
  return {
    responses: groupResponsesForSubmission(responses, paper),
    cass: meta.cass?.id,
    student: studentId,
    term: meta.term?.id,
    timeTaken: secondsUsed(meta, timeLeft),
    sessionId: meta.sessionId,
  };
}

/** Early retry after the n-th consecutive transient save failure (n from 0): 2, 4, 8, 16, then 30 s. */
export function saveRetryDelayMs(failuresBefore: number): number {
  return Math.min(30000, 2000 * 2 ** failuresBefore);
}

/** Automatic hand-in retries after transient failures 0, 1 and 2; none from the fourth failure on. */
export const SUBMIT_RETRY_DELAYS_SECS = [10, 30, 60] as const;

/** The question put before handing in, or null to hand in at once. */
export function submitConfirmation(owed: number, timeLeftSecs: number): string | null {
  if (owed > 0) return `You still have ${owed} unanswered question${owed === 1 ? "" : "s"}. Submit anyway?`;
  if (timeLeftSecs / 60 > 10) return "You still have time left. Would you like to revise before submitting?";
  return null;
}
