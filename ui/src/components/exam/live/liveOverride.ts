// What one session snapshot asks of a running exam: the invigilator's pause, resume, hand-in and
// extra time, decided in a fixed order. Snapshots come from the live channel and from the resync.

/** Statuses that end the exam for the student: handed in, or handed in for review. */
export type ForcedStatus = "SUBMITTED" | "FLAGGED";

/** The fields of a session snapshot read here; others are ignored. */
export interface SessionSnapshot {
  studentId?: string | null;
  sessionId?: string | null;
  status?: string | null;
  extraTimeSecs?: number | null;
}

/** What the screen knows when a snapshot arrives. `baseline` is the last `extraTimeSecs` seen, or null. */
export interface LiveOverrideContext {
  studentId: string | null | undefined;
  sessionId: string | null | undefined;
  paused: boolean;
  submitting: boolean;
  baseline: number | null;
}

export type LiveOverrideStep =
  | { kind: "pause" }
  | { kind: "resume" }
  | { kind: "forceSubmit"; status: ForcedStatus }
  | { kind: "extend"; deltaSecs: number };

export interface LiveOverridePlan {
  /** What to do, in order. */
  steps: LiveOverrideStep[];
  /** The extension baseline after this snapshot. */
  baseline: number | null;
}

export const RESUMED_NOTICE = "Your exam has been resumed.";
export const EXTENDED_NOTICE = "The invigilator has extended your exam time.";

/** The error notice of a force-submit by the invigilator. */
export function forceSubmitNotice(status: ForcedStatus): string {
  return status === "FLAGGED"
    ? "Your exam has been flagged by the invigilator."
    : "Your exam has been submitted by the invigilator.";
}

const isForced = (status: unknown): status is ForcedStatus => status === "SUBMITTED" || status === "FLAGGED";

/**
 * The steps `snapshot` asks for, in the order they are applied: pause, resume (only while paused),
 * force-submit (only while no submission is on its way), then extra time. A snapshot about another
 * student or another session asks for nothing and leaves the baseline alone. The first
 * `extraTimeSecs` seen only sets the baseline; a later rise adds exactly the rise; a fall only
 * moves the baseline, so time left is never taken back.
 */
export function planLiveOverride(snapshot: SessionSnapshot | null | undefined, context: LiveOverrideContext): LiveOverridePlan {
  const unchanged = { steps: [], baseline: context.baseline };
  if (!snapshot) return unchanged;
  if (snapshot.studentId != null && snapshot.studentId !== context.studentId) return unchanged;
  if (snapshot.sessionId != null && context.sessionId != null && snapshot.sessionId !== context.sessionId) return unchanged;

  const steps: LiveOverrideStep[] = [];
  const { status } = snapshot;
  if (status === "PAUSED") steps.push({ kind: "pause" });
  if (status === "ACTIVE" && context.paused) steps.push({ kind: "resume" });
  if (isForced(status) && !context.submitting) steps.push({ kind: "forceSubmit", status });

  let baseline = context.baseline;
  const extra = snapshot.extraTimeSecs;
  if (typeof extra === "number" && Number.isFinite(extra)) {
    if (baseline !== null && extra > baseline) steps.push({ kind: "extend", deltaSecs: extra - baseline });
    baseline = extra;
  }
  return { steps, baseline };
}

/**
 * The exam meta after an extension of `deltaSecs`: `time` is the store's time plus the delta and
 * `initialTime` (missing counts as 0) grows by the same delta, so the seconds used are unchanged.
 */
export function extendedMeta<M extends { time?: number; initialTime?: number }>(meta: M, storeTime: number, deltaSecs: number): M {
  return { ...meta, time: storeTime + deltaSecs, initialTime: (meta.initialTime ?? 0) + deltaSecs };
}
