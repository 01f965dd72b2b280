// The student's answering choices as a record, and the rules that build it from what is known:
// the defaults, the signed-in student, the copy kept on this computer and the server's answers.

/** The student's answering choices. `skipTutorial` is the same fact as the student's `hasSeenExamGuide`. */
export interface ExamPreferences {
  autoAdvance: boolean;
  askAboutAutoAdvance: boolean;
  skipTutorial: boolean;
}

export type ExamPreferencesPatch = Partial<ExamPreferences>;

export const DEFAULT_EXAM_PREFERENCES: Readonly<ExamPreferences> = Object.freeze({
  autoAdvance: true,
  askAboutAutoAdvance: true,
  skipTutorial: false,
});

const FIELDS = ["autoAdvance", "askAboutAutoAdvance", "skipTutorial"] as const;

/** Local-storage key of the student's last seen or set preferences. */
export const examPreferencesKey = (studentId: string) => `examPreferences:${studentId}`;

/** Local-storage key of the changes this computer has not yet got the server to take. */
export const unsentExamPreferencesKey = (studentId: string) => `examPreferencesUnsent:${studentId}`;

/** Only the fields of `value` that are booleans; anything else (a list, a number, null) gives {}. */
export function restorePreferencesPatch(value: unknown): ExamPreferencesPatch {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  const patch: ExamPreferencesPatch = {};
  for (const field of FIELDS) {
    const v = (value as Record<string, unknown>)[field];
    if (typeof v === "boolean") patch[field] = v;
  }
  return patch;
}

/** Parses stored JSON text into a patch; missing or unreadable text gives {}. */
export function parseStoredPreferences(text: string | null | undefined): ExamPreferencesPatch {
  if (text == null) return {};
  try {
    return restorePreferencesPatch(JSON.parse(text));
  } catch {
    return {};
  }
}

/**
 * The starting value for a student: the defaults, then `skipTutorial` from the student's
 * `hasSeenExamGuide` (true only when it is true), then every readable field of the local copy.
 */
export function startingPreferences(hasSeenExamGuide: unknown, storedText: string | null | undefined): ExamPreferences {
  return {
    ...DEFAULT_EXAM_PREFERENCES,
    skipTutorial: hasSeenExamGuide === true,
    ...parseStoredPreferences(storedText),
  };
}

/**
 * The record a server answer gives, or null when the answer holds no `autoAdvance` (then it says
 * nothing and the preferences stay as they are). A missing flag beside it reads as off.
 */
export function preferencesFromServer(answer: unknown): ExamPreferences | null {
  if (typeof answer !== "object" || answer === null) return null;
  const a = answer as Record<string, unknown>;
  if (a.autoAdvance === null || a.autoAdvance === undefined) return null;
  return { autoAdvance: a.autoAdvance === true, askAboutAutoAdvance: a.askAboutAutoAdvance === true, skipTutorial: a.skipTutorial === true };
}

/** The fields of `unsent` still differing from what the server answered after `sent` went out. */
export function stillUnsent(unsent: ExamPreferencesPatch, sent: ExamPreferencesPatch): ExamPreferencesPatch {
  const left: ExamPreferencesPatch = {};
  for (const field of FIELDS) {
    if (unsent[field] !== undefined && unsent[field] !== sent[field]) left[field] = unsent[field];
  }
  return left;
}

/** Whether a patch has any field. */
export const isEmptyPatch = (patch: ExamPreferencesPatch) => FIELDS.every((field) => patch[field] === undefined);
