// What the dashboard derives from the exam info, the chosen paper's session and the student
// record. The server enforces the same access rules; these only explain early.
import type { ExamInfo, PaperInfo, StudentRecord } from "../../records/examRecords";

export interface SessionInfo {
  status: "NOT_STARTED" | "ACTIVE" | "PAUSED" | "SUBMITTED" | "FLAGGED";
  attemptNumber?: number | null;
  override?: { attemptLimit?: number | null } | null;
}

/** The exam to show: a running entrance exam wins over the regular one; undefined when neither. */
export function activeExamId(student: StudentRecord): string | undefined {
  const school = student.school;
  return school?.activeEntranceExam?.id ?? school?.activeExam?.id ?? undefined;
}

/** "Time: H hrs M mins" from seconds, by whole hours and remaining whole minutes. */
export function formatTimeAllowed(seconds: number): string {
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  return `Time: ${hours} hrs ${minutes} mins`;
}

/** Attempts allowed: the invigilator's override, else the exam's setting, else 1. */
export function maxAttemptsOf(exam: ExamInfo | undefined, session: SessionInfo | null | undefined): number {
  return session?.override?.attemptLimit ?? exam?.settings?.access?.maxAttempts ?? 1;
}

/**
 * Attempts used by the paper's session: 0 without one; its `attemptNumber` when above 0; else 0
 * before it has begun and 1 after (older sessions counted their first attempt as 0).
 */
export function attemptsUsedOf(session: SessionInfo | null | undefined): number {
  if (!session) return 0;
  if ((session.attemptNumber ?? 0) > 0) return session.attemptNumber as number;
  return session.status === "NOT_STARTED" ? 0 : 1;
}

export type SessionStanding = "none" | "resumable" | "exhausted" | "other";

export function sessionStanding(exam: ExamInfo | undefined, session: SessionInfo | null | undefined): SessionStanding {
  if (!session) return "none";
  if (session.status === "NOT_STARTED" || session.status === "ACTIVE" || session.status === "PAUSED") return "resumable";
  if (session.status === "SUBMITTED" && attemptsUsedOf(session) >= maxAttemptsOf(exam, session)) return "exhausted";
  return "other";
}

const hasId = (list: readonly { id: string }[] | null | undefined, id: string | undefined) =>
  (list ?? []).some((entry) => entry.id === id);

/** Why the student may not sit the exam, or null. Walk-up candidates skip the list and class checks. */
export function ineligibleReason(exam: ExamInfo, student: StudentRecord): string | null {
  const access = exam.settings?.access;
  if (hasId(access?.excludedStudents, student.id)) {
    return "Your school has removed you from the list of students taking this exam. Please speak to your invigilator.";
  }
  if (student.isExternalCandidate) return null;
  const allowedStudents = access?.allowedStudents ?? [];
  if (allowedStudents.length > 0 && !hasId(allowedStudents, student.id)) {
    return "You are not on the list of students registered for this exam. Please speak to your invigilator.";
  }
  const allowedClasses = access?.allowedClasses ?? [];
  if (allowedClasses.length > 0 && !hasId(allowedClasses, student.class?.class?.id)) {
    return "This exam is not for your class.";
  }
  return null;
}

/**
 * The subject papers the student sits: all of them for a walk-up candidate or an entrance exam,
 * otherwise those of the student's own subjects.
 */
export function questionIdsFor(paper: PaperInfo, exam: ExamInfo, student: StudentRecord): string[] {
  const subjectPapers = paper.questions ?? [];
  if (student.isExternalCandidate || exam.examCategory === "ENTRANCE") return subjectPapers.map((q) => q.id);
  const mine = new Set((student.subjects ?? []).map((s) => s.id));
  return subjectPapers.filter((q) => q.subject?.id != null && mine.has(q.subject.id)).map((q) => q.id);
}

export interface StartButton {
  label: string;
  disabled: boolean;
  badge: { text: string; tone: "progress" | "exhausted" | "plain" } | null;
}

/** The start button and attempt badge for the chosen paper. */
export function startButtonOf(
  exam: ExamInfo | undefined,
  chosen: boolean,
  checking: boolean,
  session: SessionInfo | null | undefined,
): StartButton {
  if (checking) return { label: "Checking…", disabled: true, badge: null };
  const used = attemptsUsedOf(session);
  const max = maxAttemptsOf(exam, session);
  const showBadge = chosen && Boolean(session);
  switch (sessionStanding(exam, session)) {
    case "resumable":
      return {
        label: "Resume Test",
        disabled: false,
        badge: showBadge ? { text: `Session in progress · attempt ${used}`, tone: "progress" } : null,
      };
    case "exhausted":
      return {
        label: "Attempts Used",
        disabled: true,
        badge: showBadge ? { text: `${used}/${max} attempts used`, tone: "exhausted" } : null,
      };
    case "other":
      return {
        label: "Start Test",
        disabled: false,
        badge: showBadge ? { text: `${used}/${max} attempt${max === 1 ? "" : "s"} used`, tone: "plain" } : null,
      };
    case "none":
      return { label: "Start Test", disabled: false, badge: null };
  }
}

/** Why pressing Start is refused on the client, in the order the checks run; null to go on. */
export function startRefusal(args: {
  exam: ExamInfo | undefined;
  student: StudentRecord;
  paperId: string | null;
  session: SessionInfo | null | undefined;
  questionIds: string[];
}): string | null {
  const { exam, student, paperId, session, questionIds } = args;
  const reason = exam ? ineligibleReason(exam, student) : null;
  if (reason) return reason;
  if (!paperId) return "Select an exam to start";
  if (sessionStanding(exam, session) === "exhausted") {
    const max = maxAttemptsOf(exam, session);
    return max === 1
      ? "You have already used your only attempt at this paper."
      : `You have already used all ${max} attempts at this paper.`;
  }
  if (questionIds.length === 0) {
    return "You are not currently registered for any subjects under this paper type. Please contact your school administrator.";
  }
  if (!exam?.types?.some((t) => t.id === paperId)) return "Could not find the selected exam type. Please try again.";
  return null;
}
