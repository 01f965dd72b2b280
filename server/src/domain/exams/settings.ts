/** Exam-wide settings, stored and served in the shape the client reads. */
export interface ExamSettings {
  timing?: {
    durationMode?: string | null;
    lateEntryAllowed?: boolean | null;
    lateEntryGracePeriod?: number | null;
    autoSubmitOnEnd?: boolean | null;
    minBriefingWaitSecs?: number | null;
  } | null;
  access?: {
    maxAttempts?: number | null;
    requireApproval?: boolean | null;
    restrictIfFeesOwed?: boolean | null;
    allowedClasses?: { id: string; class?: number }[];
    allowedStudents?: { id: string }[];
    excludedStudents?: { id: string }[];
  } | null;
  behavior?: {
    shuffleQuestions?: boolean | null;
    shuffleOptions?: boolean | null;
    showOneQuestionAtATime?: boolean | null;
    allowBackNavigation?: boolean | null;
    randomizePerStudent?: boolean | null;
  } | null;
  grading?: {
    releaseMode?: "IMMEDIATE" | "AFTER_SUBMISSION" | "SCHEDULED" | null;
    showScore?: boolean | null;
    showCorrectAnswers?: boolean | null;
    showStudentAnswers?: boolean | null;
  } | null;
  security?: {
    preventTabSwitch?: boolean | null;
    preventCopyPaste?: boolean | null;
    fullscreenMode?: boolean | null;
    trackFocusLoss?: boolean | null;
    maxViolations?: number | null;
    autoSubmitOnViolation?: boolean | null;
  } | null;
  monitoring?: {
    allowPause?: boolean | null;
    allowResume?: boolean | null;
    allowForceSubmit?: boolean | null;
    allowTimeExtension?: boolean | null;
  } | null;
}

/** A paper's own settings, which win over the exam's on the client. */
export interface ExamTypeSettings {
  navigation?: { allowBackNavigation?: boolean | null; showOneQuestionAtATime?: boolean | null } | null;
  randomization?: {
    shuffleSubjects?: boolean | null;
    shuffleSections?: boolean | null;
    shuffleQuestions?: boolean | null;
    shuffleOptions?: boolean | null;
  } | null;
  submission?: { autoSubmitOnTimeUp?: boolean | null } | null;
}

export const DEFAULT_BRIEFING_WAIT_SECS = 60;
export const MAX_BRIEFING_WAIT_SECS = 1800;

/** Briefing wait in whole seconds: the configured figure clamped to 0..1800, 60 when unset. */
export function briefingWaitSecs(settings: ExamSettings): number {
  const configured = settings.timing?.minBriefingWaitSecs;
  if (typeof configured !== "number" || !Number.isFinite(configured)) return DEFAULT_BRIEFING_WAIT_SECS;
  return Math.min(MAX_BRIEFING_WAIT_SECS, Math.max(0, Math.floor(configured)));
}

/** A grading or monitoring flag: only an explicit false switches it off. */
export function flagOn(value: boolean | null | undefined): boolean {
  return value !== false;
}

/** Attempts allowed on a paper: the student's override, else the exam's limit, else one. */
export function attemptLimit(settings: ExamSettings, overrideLimit: number | null | undefined): number {
  if (typeof overrideLimit === "number") return overrideLimit;
  const max = settings.access?.maxAttempts;
  return typeof max === "number" ? max : 1;
}

export function parseJson<T>(text: string | null | undefined, fallback: T): T {
  if (text == null) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}
