// The practice branch of the one submission point: a practice attempt is scored, never handed in.
//
//   const outcome = await scorePracticeAttempt(state);   // { result } or { error: text for the card }
//
// The tutorial is scored here against its own key; a generated practice by the exam server, whose
// answer key the client never holds. A failed scoring is a message, never a score of 0.
import type { RootState } from "../../store/Store";
import { scorePractice } from "../../store/practiceExam";
import { serverMessage } from "../../helpers/graphqlErrors";
import { runMutation } from "../query/client";
import type { ExamMeta, ExamResult } from "../../records/examRecords";
import { flattenResponses } from "../../records/responses";
import { SCORE_PRACTICE_EXAM } from "./operations";

export const SCORING_FAILED = "Could not score your practice exam.";

export type ScoringOutcome = { result: ExamResult } | { error: string };

/** Whether the meta is a practice compiled by the server. */
export const isGeneratedPractice = (meta: ExamMeta): boolean => meta.practiceKind === "generated";

/** Seconds the practice clock has run: the meta's starting seconds minus those left (missing counts 0). */
export function practiceTimeTaken(meta: ExamMeta, timeLeft: number | null): number {
  return Math.max(0, (meta.initialTime ?? 0) - (timeLeft ?? 0));
}

/** Scores the practice attempt in `state` from the values current now. */
export async function scorePracticeAttempt(state: Pick<RootState, "exam">): Promise<ScoringOutcome> {
  const meta = state.exam.exam;
  const responses = state.exam.responses;
  if (!isGeneratedPractice(meta)) return { result: scorePractice(responses) };
  const input = {
    responses: flattenResponses(responses),
    subjectId: meta.subjectId,
    timeTaken: practiceTimeTaken(meta, state.exam.time),
  };
  const { data, error } = await runMutation<{ scorePracticeExam: ExamResult | null }>(SCORE_PRACTICE_EXAM, { variables: { input } });
  if (!error && data?.scorePracticeExam) return { result: data.scorePracticeExam };
  const message = error && error.graphQLErrors.length > 0 ? serverMessage(error) : "";
  return { error: message || SCORING_FAILED };
}
