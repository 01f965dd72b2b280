import type { ExamInfo, ExamMeta, Id, PaperInfo, Position, Seconds } from "./examRecords";

/** The briefing wait stored when the session names none. */
export const DEFAULT_BRIEFING_WAIT_SECS = 60;

/**
 * The meta the dashboard writes on start: the exam's and the chosen paper's fields and nothing
 * else, so a session, time or position left from an earlier exam cannot leak into this one.
 */
export function examMetaFromDashboard(exam: ExamInfo, paper: PaperInfo, questionIds: readonly Id[]): ExamMeta {
  return {
    name: exam.name,
    instructions: exam.instructions ?? null,
    examId: exam.id,
    type: paper.type,
    examTypeId: paper.id,
    typeSettings: paper.settings ?? null,
    cass: exam.cass ?? null,
    term: exam.term ?? null,
    settings: exam.settings ?? null,
    questionIds: [...questionIds],
  };
}

/** What the briefing's set-up learnt about the session. */
export interface SessionSetup {
  /** Seconds left, already limited by when the paper closes. */
  remainingSecs: Seconds;
  sessionId: Id;
  minBriefingWaitSecs?: Seconds | null;
  lastTarget?: Position | null;
}

/**
 * `meta` after the briefing's set-up: both clocks at the remaining seconds, the session, the
 * configured briefing wait (60 when none), and the last saved position only when there is one.
 */
export function examMetaAfterSetup(meta: ExamMeta, setup: SessionSetup): ExamMeta {
  const next: ExamMeta = {
    ...meta,
    time: setup.remainingSecs,
    initialTime: setup.remainingSecs,
    sessionId: setup.sessionId,
    minBriefingWaitSecs: setup.minBriefingWaitSecs ?? DEFAULT_BRIEFING_WAIT_SECS,
  };
  if (setup.lastTarget) next.lastTarget = setup.lastTarget;
  return next;
}

/** `meta` after begin: both clocks restart from the remaining seconds of the begin answer. */
export function examMetaAfterBegin(meta: ExamMeta, begun: { remainingSecs: Seconds; sessionId: Id }): ExamMeta {
  return { ...meta, time: begun.remainingSecs, initialTime: begun.remainingSecs, sessionId: begun.sessionId };
}

/**
 * `meta` after an extension of `extraSecs`: the time left is the clock plus the extra seconds, and
 * `initialTime` (missing counts as 0) rises by the same amount so the seconds used stay as they were.
 */
export function examMetaAfterExtension(meta: ExamMeta, clockSecs: Seconds, extraSecs: Seconds): ExamMeta {
  return { ...meta, time: clockSecs + extraSecs, initialTime: (meta.initialTime ?? 0) + extraSecs };
}
