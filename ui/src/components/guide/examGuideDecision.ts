// Whether the exam guide is laid over the screen after a sign-in or a start. Pure: the gate reads
// the student record and the address and asks this once per signed-in student.

/** The fields of the signed-in student record that the decision reads. */
export interface GuideStudent {
  id?: unknown;
  hasSeenExamGuide?: unknown;
  isExternalCandidate?: unknown;
}

/** The route of the exam screen, where a paper (or a practice attempt) is being sat. */
export const EXAM_ROUTE = "/exam";

/** True while `pathname` is the screen of a running exam, which the guide never covers. */
export function isRunningExam(pathname: string): boolean {
  return pathname === EXAM_ROUTE;
}

/**
 * Whether to show the guide to `student`, decided when the signed-in student changes (sign-in, or a
 * start with a stored student) on the screen at `pathname`. No student id: hidden. On a running
 * exam: hidden for this sign-in or start, since the clock is running underneath. A walk-up
 * candidate: shown every time. Anyone else: shown until `hasSeenExamGuide` is exactly true. The
 * preference "skip the tutorial" is the same fact as `hasSeenExamGuide`; changing it writes it into
 * the student record, so the record is the one input.
 */
export function decideExamGuide(student: GuideStudent, pathname: string): boolean {
  if (typeof student.id !== "string" || student.id === "") return false;
  if (isRunningExam(pathname)) return false;
  if (student.isExternalCandidate === true) return true;
  return student.hasSeenExamGuide !== true;
}

/**
 * What dismissing the guide shown by the decision records: a walk-up candidate records nothing
 * (the guide always opens for them), anyone else marks the guide seen here and on the server.
 */
export function dismissalRecords(student: GuideStudent): boolean {
  return typeof student.id === "string" && student.id !== "" && student.isExternalCandidate !== true;
}

/** The wait before sending a dismissal again after `failures` failed attempts: 5 s doubling, at most 60 s. */
export function dismissRetryDelayMs(failures: number): number {
  return Math.min(5_000 * 2 ** Math.max(0, failures - 1), 60_000);
}
