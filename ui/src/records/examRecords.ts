// The records the UI carries: the signed-in student, the exam as the dashboard reads it, and the
// records one exam is carried in (the exam meta, the question paper, the responses and the result).
// They travel as JSON through local storage and GraphQL, so every shape here is plain data. Each
// record has one type, here; screens, hooks and the store all name these.

/** A server identifier (GraphQL `ID`), always text on the client. */
export type Id = string;

/** Whole seconds. */
export type Seconds = number;

/** An HTML fragment, shown only through the content view. */
export type Html = string;

/** Indices into the question paper, counted from 0. */
export interface Position {
  subject: number;
  section: number;
  question: number;
}

export interface IdName {
  id: Id;
  name: string;
}

/** A flag as the server sends it: true, false, or not said (null or absent). */
export type Flag = boolean | null | undefined;

/** The paper's own settings; they win over the exam's wherever both speak. */
export interface TypeSettings {
  navigation?: { allowBackNavigation?: Flag; showOneQuestionAtATime?: Flag } | null;
  randomization?: {
    shuffleSubjects?: Flag;
    shuffleSections?: Flag;
    shuffleQuestions?: Flag;
    shuffleOptions?: Flag;
  } | null;
  submission?: { autoSubmitOnTimeUp?: Flag } | null;
}

export interface TimingSettings {
  /** "FIXED": everyone stops when the paper closes. Applied by the server. */
  durationMode?: string | null;
  lateEntryAllowed?: Flag;
  lateEntryGracePeriod?: number | null;
  autoSubmitOnEnd?: Flag;
  minBriefingWaitSecs?: Seconds | null;
}

export interface AccessSettings {
  maxAttempts?: number | null;
  requireApproval?: Flag;
  restrictIfFeesOwed?: Flag;
  allowedClasses?: { id: Id }[] | null;
  allowedStudents?: { id: Id }[] | null;
  excludedStudents?: { id: Id }[] | null;
}

export interface BehaviorSettings {
  shuffleQuestions?: Flag;
  shuffleOptions?: Flag;
  showOneQuestionAtATime?: Flag;
  allowBackNavigation?: Flag;
  randomizePerStudent?: Flag;
}

export type ReleaseMode = "IMMEDIATE" | "AFTER_SUBMISSION" | "SCHEDULED";

export interface GradingSettings {
  releaseMode?: ReleaseMode | null;
  showScore?: Flag;
  showCorrectAnswers?: Flag;
  showStudentAnswers?: Flag;
}

export interface SecuritySettings {
  preventTabSwitch?: Flag;
  preventCopyPaste?: Flag;
  fullscreenMode?: Flag;
  trackFocusLoss?: Flag;
  maxViolations?: number | null;
  autoSubmitOnViolation?: Flag;
}

export interface MonitoringSettings {
  allowPause?: Flag;
  allowResume?: Flag;
  allowForceSubmit?: Flag;
  allowTimeExtension?: Flag;
}

/** The exam-wide settings. An exam code's meta carries only `timing`, `behavior` and `security`. */
export interface ExamSettings {
  timing?: TimingSettings | null;
  access?: AccessSettings | null;
  behavior?: BehaviorSettings | null;
  grading?: GradingSettings | null;
  security?: SecuritySettings | null;
  monitoring?: MonitoringSettings | null;
}

/**
 * The exam in hand. Every field is optional: the stored meta is `{}` when there is none, and each
 * writer fills only its own fields. A meta without a non-empty `name` counts as no exam.
 */
export interface ExamMeta {
  name?: string;
  instructions?: Html | null;
  examId?: Id | null;
  /** The paper's (exam type's) name. */
  type?: string | null;
  examTypeId?: Id | null;
  typeSettings?: TypeSettings | null;
  cass?: IdName | null;
  term?: IdName | null;
  settings?: ExamSettings | null;
  /** Subject papers to download; never empty once the briefing proceeds. */
  questionIds?: Id[];
  /** Seconds left when the meta was written. */
  time?: Seconds;
  /** Seconds left at the last set-up or begin on this computer, raised by every extension. */
  initialTime?: Seconds;
  sessionId?: Id | null;
  minBriefingWaitSecs?: Seconds;
  lastTarget?: Position;
  practiceMode?: boolean;
  /** Absent for the tutorial; "generated" for practice compiled by the server. */
  practiceKind?: string;
  subjectId?: Id;
  timed?: boolean;
}

export interface Question {
  id: Id;
  question: Html;
  /** Objective choices; the stored answer is the chosen option's text. Empty or null for theory. */
  options?: Html[] | null;
  /** "MCQ" and "TRUE_FALSE" are picked; anything else is written in the editor. */
  questionType: string;
  points?: number | null;
  /** false marks an elective question of its section. */
  compulsory?: boolean | null;
  /** Id of the section the question belongs to. */
  section?: Id | null;
  difficulty?: string | null;
  image?: string | null;
  topic?: string | null;
  video?: string | null;
  /** The correct option; only the tutorial's own paper carries it. */
  answer?: string;
}

export interface Section {
  id: Id;
  name?: string | null;
  instructions?: Html | null;
  passage?: Html | null;
  passageImage?: string | null;
  type?: string | null;
  electiveAnswerCount?: number | null;
  /** May be empty: an instructions-only section. */
  questions: Question[];
}

export interface SubjectPaper {
  id: Id;
  instructions?: Html | null;
  paper?: string | null;
  subject?: { id?: Id; name?: string | null } | null;
  totalQuestions?: number | null;
  sections: Section[];
}

/** Subject papers in the order the student meets them. */
export type QuestionPaper = SubjectPaper[];

/** The answer to one question; `answer` null means never answered, "" a cleared objective answer. */
export interface ResponseEntry {
  subjectId: Id;
  sectionId: Id;
  id: Id;
  answer: string | null;
}

/** `responses[s][c][q]` answers `paper[s].sections[c].questions[q]`. */
export type Responses = ResponseEntry[][][];

/** One subject paper's answers as the hand-in sends them. */
export interface SubjectResponses {
  /** The subject paper's id. */
  question: Id;
  /** The paper's sections, each a list of response entries. */
  answers: ResponseEntry[][];
}

export interface Grade {
  id: Id;
  attempts?: number | null;
  subject?: { name?: string | null } | null;
  /** Null when the server withholds scores. */
  percentage?: number | null;
  totalPoints?: number | null;
  totalQuestions?: number | null;
}

export interface ReviewItem {
  id: Id;
  subjectName?: string | null;
  paper?: string | null;
  sectionName?: string | null;
  number?: number | null;
  question?: Html | null;
  questionType?: string | null;
  options?: Html[] | null;
  studentAnswer?: Html | null;
  answered?: boolean | null;
  correctAnswer?: Html | null;
  explanation?: Html | null;
  feedback?: Html | null;
  isCorrect?: boolean | null;
  score?: number | null;
  maxScore?: number | null;
  pending?: boolean | null;
}

/** What hand-in (or practice scoring) answered, stored unchanged; `grades` may arrive as a single object. */
export interface ExamResult {
  grades?: Grade[] | Grade | null;
  review?: ReviewItem[] | null;
  timeTaken?: Seconds | null;
  /** A generated practice's marked answers, read through the practice review. */
  responses?: unknown[] | null;
}

/** A school's exam as the server lists it for a student (the dashboard's `exam` answer). */
export interface ExamInfo {
  id: Id;
  name: string;
  instructions?: Html | null;
  /** "ENTRANCE": every student sits every subject paper. */
  examCategory?: string | null;
  cass?: IdName | null;
  term?: IdName | null;
  settings?: ExamSettings | null;
  /** The exam's papers (exam types). */
  types?: PaperInfo[] | null;
}

/** One paper (exam type) of an exam. */
export interface PaperInfo {
  id: Id;
  type: string;
  timeAllowed: Seconds;
  questions?: SubjectPaperInfo[] | null;
  settings?: TypeSettings | null;
  isActive?: boolean | null;
}

/** One subject paper of a paper, as listed before it is downloaded. */
export interface SubjectPaperInfo {
  id: Id;
  paper?: string | null;
  subject?: { id?: Id | null; name?: string | null } | null;
  totalQuestions?: number | null;
}

/** A school as the student record carries it. */
export interface StudentSchool {
  id?: Id;
  name?: string | null;
  branding?: { logo?: string | null } | null;
  activeExam?: { id?: Id } | null;
  activeEntranceExam?: { id?: Id } | null;
  /** Class names by index; a student's `class.class.class` picks one. */
  educationSystem?: { classes?: string[] | null } | null;
}

/**
 * The signed-in student as the server returned it (sign-in or exam code). Every field is optional:
 * the stored record is `{}` when no one is signed in, and a walk-up candidate's record is short.
 */
export interface StudentRecord {
  id?: Id;
  studentId?: string | null;
  firstName?: string | null;
  lastName?: string | null;
  image?: string | null;
  dob?: string | null;
  sex?: string | null;
  department?: string | null;
  hasSeenExamGuide?: boolean | null;
  /** A walk-up candidate: no class or list checks, every subject paper. */
  isExternalCandidate?: boolean | null;
  class?: { section?: string | null; class?: { id?: Id; class?: number } | null } | null;
  subjects?: { id: Id; name?: string | null }[] | null;
  school?: StudentSchool | null;
}
