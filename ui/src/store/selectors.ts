// Typed reads of the store, one per slot. Screens and hooks read through these (or through
// `useAppSelector` with them), so a slot's type is said once, by its slice.
import type { Position } from "../records/examRecords";
import type { RootState } from "./Store";

export const selectExamMeta = (state: RootState) => state.exam.exam;
/** The question paper in the order the student meets it; `[]` before the briefing downloads it. */
export const selectPaper = (state: RootState) => state.exam.questions;
export const selectResponses = (state: RootState) => state.exam.responses;
/** Seconds left; null after a meta without time was written. */
export const selectTimeLeft = (state: RootState) => state.exam.time;
export const selectResult = (state: RootState) => state.exam.result;
export const selectPaused = (state: RootState) => state.exam.paused;
/** Answers changed since the last save the server acknowledged. */
export const selectIsDirty = (state: RootState) => state.exam.isDirty;
export const selectStudent = (state: RootState) => state.student.student;

/** The answer at `at`; undefined when the responses hold no entry there. */
export const selectAnswerAt = (state: RootState, { subject, section, question }: Position) =>
  state.exam.responses[subject]?.[section]?.[question]?.answer;
