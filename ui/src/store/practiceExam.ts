// Practice runs on the real exam screen, so it borrows the exam section of the store and its
// local-storage keys. A resumable real exam is copied aside under "examBackupBeforePractice" before
// any practice data lands there, and put back whenever practice is left:
//
//   beginPractice(store, paper)   // back up (once), then seed; refuses when the backup cannot be kept
//   leavePractice(store)          // put the backup back, or empty the section when there is none
//
// The tutorial's paper, its key and its scorer live here too: no server takes part in it.
import type { ExamMeta, Grade, QuestionPaper, Responses } from "../records/examRecords";
import { isExamMeta, isExamResult, isQuestionPaper, isResponses } from "../records/recordShapes";
import { flattenResponses } from "../records/responses";
import { safeLocalStorage } from "../helpers/SafeJSONParse";
import {
  initialExamState,
  resetExam,
  setExam,
  setExamQuestions,
  setResponses,
  setResult,
  setTimeLeft,
  type ExamState,
} from "./ExamStore";
import { EXAM_STORAGE_KEYS, removeStored } from "./persistence";

export const PRACTICE_BACKUP_KEY = "examBackupBeforePractice";

/** The tutorial's clock, in seconds: well above the screen's low-time threshold of 10 minutes. */
export const PRACTICE_DURATION_SECS = 900;

const SUBJECT_ID = "practice-subject";
const SECTION_ID = "practice-section";

const TUTORIAL: { id: string; question: string; options: string[]; answer: string }[] = [
  {
    id: "practice-q1",
    question: "Once you click <strong>Begin Exam</strong>, what happens?",
    options: [
      "Nothing, you can start whenever you like",
      "The countdown timer starts immediately",
      "The exam opens in a new browser window",
    ],
    answer: "The countdown timer starts immediately",
  },
  {
    id: "practice-q2",
    question: "If your exam has <strong>back navigation disabled</strong>, what does that mean?",
    options: [
      "You cannot revisit a previous question once you move on",
      "You cannot use the browser's back button only",
      "You must answer questions in reverse order",
    ],
    answer: "You cannot revisit a previous question once you move on",
  },
  {
    id: "practice-q3",
    question: "What typically happens if you switch tabs or minimize the window during a real exam?",
    options: [
      "Nothing — it's never tracked",
      "It may be recorded as a violation, depending on your school's settings",
      "The exam pauses automatically forever",
    ],
    answer: "It may be recorded as a violation, depending on your school's settings",
  },
];

/** The tutorial's one subject paper of three questions, each worth 1 point and carrying its key. */
export function buildPracticeQuestions(): QuestionPaper {
  return [
    {
      id: SUBJECT_ID,
      subject: { id: SUBJECT_ID, name: "practice" },
      paper: "tutorial",
      totalQuestions: TUTORIAL.length,
      sections: [
        {
          id: SECTION_ID,
          name: "Tutorial",
          instructions: null,
          passage: null,
          passageImage: null,
          type: "MCQ",
          electiveAnswerCount: 0,
          questions: TUTORIAL.map((q) => ({
            id: q.id,
            question: q.question,
            options: [...q.options],
            answer: q.answer,
            questionType: "MCQ",
            points: 1,
            compulsory: true,
            section: SECTION_ID,
            difficulty: "EASY",
            image: null,
            topic: null,
            video: null,
          })),
        },
      ],
    },
  ];
}

/** One unanswered entry per question of any paper, shaped like the paper. */
export function buildPracticeResponses(paper: QuestionPaper): Responses {
  return paper.map((subject) =>
    (subject.sections ?? []).map((section) =>
      (section.questions ?? []).map((q) => ({ subjectId: subject.id, sectionId: section.id, id: q.id, answer: null })),
    ),
  );
}

/** The tutorial's meta: no session and no paper id, so every server path of the exam screen stays idle. */
export function buildPracticeExamMeta(): ExamMeta {
  return {
    name: "Practice Exam",
    type: "Tutorial",
    examId: null,
    examTypeId: null,
    sessionId: null,
    typeSettings: {},
    cass: null,
    term: null,
    practiceMode: true,
    time: PRACTICE_DURATION_SECS,
    initialTime: PRACTICE_DURATION_SECS,
    settings: {
      timing: { durationMode: "FIXED", autoSubmitOnEnd: true },
      behavior: {
        shuffleQuestions: false,
        shuffleOptions: false,
        showOneQuestionAtATime: true,
        allowBackNavigation: true,
        randomizePerStudent: false,
      },
      security: {
        preventTabSwitch: true,
        preventCopyPaste: true,
        fullscreenMode: false,
        trackFocusLoss: true,
        maxViolations: 3,
        autoSubmitOnViolation: false,
      },
      grading: { showScore: true, showCorrectAnswers: true, showStudentAnswers: true },
      monitoring: {},
    },
  };
}

export interface PracticeResult {
  grades: Grade[];
  timeTaken: number;
}

/**
 * Scores the tutorial against its own key: a question earns its points when the stored answer is
 * the key exactly. The percentage is whole, halves rounded up, 0 for no points; `attempts` counts
 * every answer that is not null, a cleared one ("") included.
 */
export function scorePractice(responses: Responses, paper: QuestionPaper = buildPracticeQuestions()): PracticeResult {
  const answers = new Map(flattenResponses(responses).map((entry) => [entry.id, entry.answer]));
  let score = 0;
  let totalPoints = 0;
  let totalQuestions = 0;
  for (const subject of paper) {
    for (const section of subject.sections) {
      for (const question of section.questions) {
        const points = question.points ?? 0;
        totalPoints += points;
        totalQuestions += 1;
        if (question.answer !== undefined && answers.get(question.id) === question.answer) score += points;
      }
    }
  }
  const attempts = flattenResponses(responses).filter((entry) => entry.answer !== null && entry.answer !== undefined).length;
  return {
    grades: [
      {
        id: "practice-result",
        subject: { name: "practice" },
        percentage: totalPoints > 0 ? Math.floor((score / totalPoints) * 100 + 0.5) : 0,
        totalPoints,
        totalQuestions,
        attempts,
      },
    ],
    timeTaken: PRACTICE_DURATION_SECS,
  };
}

/** A real exam worth keeping: a session of its own, and not a practice attempt. */
export function isResumableRealExam(meta: ExamMeta | undefined): boolean {
  return typeof meta?.sessionId === "string" && meta.sessionId !== "" && meta.practiceMode !== true;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * Reads a stored backup back into an exam section, or null when it is not one: a backup is put
 * over the student's exam, so only the shape the screens can use is accepted, with the store's
 * own fallbacks for what is missing.
 */
export function restorePracticeBackup(value: unknown): ExamState | null {
  if (!isObject(value) || !isExamMeta(value.exam) || !isResumableRealExam(value.exam)) return null;
  if (!isQuestionPaper(value.questions) || !isResponses(value.responses)) return null;
  const time = typeof value.time === "number" && Number.isFinite(value.time) ? value.time : null;
  return {
    exam: value.exam,
    questions: value.questions,
    responses: value.responses,
    time,
    result: isExamResult(value.result) ? value.result : initialExamState.result,
    paused: value.paused === true,
    isDirty: value.isDirty === true,
    lastSyncedAt: typeof value.lastSyncedAt === "number" ? value.lastSyncedAt : null,
  };
}

export type SnapshotOutcome = "written" | "not-needed" | "no-room";

/**
 * Copies a real, resumable exam section aside before practice replaces it. Anything else (no
 * exam, a practice attempt already seeded) leaves the key as it is, so starting practice again
 * from practice never replaces the real exam's copy with practice data. "no-room" means the copy
 * could not be written and practice must not start.
 */
export function snapshotBeforePractice(
  examState: ExamState,
  storage: Storage | undefined = safeLocalStorage(),
): SnapshotOutcome {
  if (!isResumableRealExam(examState.exam)) return "not-needed";
  if (!storage) return "no-room";
  try {
    storage.setItem(PRACTICE_BACKUP_KEY, JSON.stringify(examState));
    return "written";
  } catch (error) {
    console.error(`Could not store "${PRACTICE_BACKUP_KEY}":`, error);
    return "no-room";
  }
}

/** Whether a backup is waiting to be put back. */
export function hasPracticeBackup(storage: Storage | undefined = safeLocalStorage()): boolean {
  try {
    return storage?.getItem(PRACTICE_BACKUP_KEY) != null;
  } catch {
    return false;
  }
}

/** Takes the backup out of local storage: null when there is none or it cannot be read. */
export function takePracticeBackup(storage: Storage | undefined = safeLocalStorage()): ExamState | null {
  let text: string | null;
  try {
    text = storage?.getItem(PRACTICE_BACKUP_KEY) ?? null;
  } catch {
    return null;
  }
  if (text === null) return null;
  removeStored([PRACTICE_BACKUP_KEY], storage);
  try {
    return restorePracticeBackup(JSON.parse(text));
  } catch {
    return null;
  }
}

interface StoreLike {
  getState: () => { exam: ExamState };
  dispatch: (action: { type: string }) => unknown;
}

/** Seeds a practice paper, its empty answers and its meta (which also sets the clock). */
export function seedPractice(store: StoreLike, meta: ExamMeta, paper: QuestionPaper): void {
  store.dispatch(setExam(meta));
  store.dispatch(setExamQuestions(paper));
  store.dispatch(setResponses(buildPracticeResponses(paper)));
}

/** Seeds the tutorial. */
export function seedPracticeExam(store: StoreLike): void {
  seedPractice(store, buildPracticeExamMeta(), buildPracticeQuestions());
}

export const PRACTICE_NO_ROOM =
  "This computer has no room to keep your exam in progress safe while you practise. Finish your exam first, then practise.";

/**
 * Starts a practice attempt over whatever the exam section holds: backs a real exam up first and,
 * once the copy is safe, frees its keys so that practice data never mixes with it on disk. Returns
 * false, changing nothing, when the copy could not be written.
 */
export function beginPractice(
  store: StoreLike,
  meta: ExamMeta,
  paper: QuestionPaper,
  storage: Storage | undefined = safeLocalStorage(),
): boolean {
  const outcome = snapshotBeforePractice(store.getState().exam, storage);
  if (outcome === "no-room") return false;
  // Not resetExam: that would also forget the real session's record of unsaved answers, which
  // must still be there when the exam is put back.
  if (outcome === "written") removeStored(EXAM_STORAGE_KEYS, storage);
  seedPractice(store, meta, paper);
  return true;
}

/**
 * Leaves practice: puts a backed-up exam back into the store and its keys (its pause, dirty flag
 * and last save time are not taken over), or empties the exam section when there is none.
 */
export function leavePractice(store: StoreLike, storage: Storage | undefined = safeLocalStorage()): boolean {
  const backup = takePracticeBackup(storage);
  if (!backup) {
    store.dispatch(resetExam());
    return false;
  }
  store.dispatch(setExam(backup.exam));
  store.dispatch(setExamQuestions(backup.questions));
  store.dispatch(setResponses(backup.responses));
  if (backup.time !== null) store.dispatch(setTimeLeft(backup.time));
  store.dispatch(setResult(backup.result));
  return true;
}

/**
 * Practice left by a road other than its own exit (a restart, a back step, a failed seed): the
 * exam section is put right when the student is back outside practice. A real exam in hand, or
 * no backup with no practice, is left alone.
 */
export function settleAfterPractice(store: StoreLike, storage: Storage | undefined = safeLocalStorage()): void {
  const meta = store.getState().exam.exam;
  if (meta.practiceMode === true) {
    leavePractice(store, storage);
    return;
  }
  const inHand = typeof meta.name === "string" && meta.name !== "";
  if (!inHand && hasPracticeBackup(storage)) leavePractice(store, storage);
}
