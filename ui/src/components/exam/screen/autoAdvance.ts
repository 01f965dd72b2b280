// When choosing an answer moves the student on, where to, and when to ask whether to keep doing it.
import type { Position, QuestionPaper } from "../../../records/examRecords";
import { navigateQuestion, type NavigationRules } from "./navigation";

/** Milliseconds between the choice and the move, so the student sees the choice land first. */
export const AUTO_ADVANCE_DELAY_MS = 350;
/** Moves after which the student is asked whether to keep moving on. */
export const AUTO_ADVANCE_ASK_AFTER = 5;

const OBJECTIVE_TYPES = new Set(["MCQ", "TRUE_FALSE"]);

/** Session-storage key marking that the student was asked during this exam; practice attempts share one. */
export function autoAdvanceAskedKey(sessionId: string | null | undefined, practiceMode: boolean | null | undefined): string {
  return `autoAdvanceAsked:${!practiceMode && sessionId ? sessionId : "practice"}`;
}

export interface ChoiceFacts {
  /** The question's type ("MCQ", "TRUE_FALSE", "ESSAY", …). */
  questionType: string | undefined;
  /** An option was chosen (not typed, not cleared). */
  byChoice: boolean;
  /** The answer before the choice counted as answered. */
  answeredBefore: boolean;
  /** The student's `autoAdvance` preference. */
  autoAdvance: boolean;
}

/**
 * Whether a choice schedules a move: only the first answer (or the first after clearing) to an
 * objective question, with the preference on. Changing an answer means the student came back on purpose.
 */
export function triggersAutoAdvance({ questionType, byChoice, answeredBefore, autoAdvance }: ChoiceFacts): boolean {
  return autoAdvance && byChoice && !answeredBefore && questionType !== undefined && OBJECTIVE_TYPES.has(questionType);
}

export interface MoveFacts {
  paper: QuestionPaper;
  /** The question that was answered. */
  answered: Position;
  /** Where the student is when the move is due. */
  position: Position;
  rules: NavigationRules;
  /** A modal dialog (time-up, the hand-in card, the pause, the maths dialog) stands over the screen. */
  dialogOpen: boolean;
}

const sameSection = (a: Position, b: Position) => a.subject === b.subject && a.section === b.section;

/**
 * Where a due move lands, or null for no move. Nothing when a dialog is open or the student has
 * moved since answering. One question per page: the Next step, except that with going back off it
 * never leaves the section, since the student could not return to it. Whole-section page: the next
 * question of the section, never another section.
 */
export function autoAdvanceDestination({ paper, answered, position, rules, dialogOpen }: MoveFacts): Position | null {
  if (dialogOpen) return null;
  if (!sameSection(position, answered) || position.question !== answered.question) return null;
  if (rules.oneAtATime) {
    const next = navigateQuestion(paper, answered, "next", rules);
    if (!next) return null;
    if (!rules.allowBack && !sameSection(next, answered)) return null;
    return next;
  }
  const count = paper[answered.subject]?.sections?.[answered.section]?.questions?.length ?? 0;
  return answered.question + 1 < count ? { ...answered, question: answered.question + 1 } : null;
}

export interface AskFacts {
  askAboutAutoAdvance: boolean;
  /** The session-storage mark, or null when absent or unreadable. */
  storedMark: string | null;
  /** The prompt was already put during this visit of the screen. */
  askedThisVisit: boolean;
  /** Moves scheduled during this visit, this one included. */
  count: number;
}

/** Whether this trigger puts the question: once per exam, at the `AUTO_ADVANCE_ASK_AFTER`th move. */
export function shouldAskAboutAutoAdvance({ askAboutAutoAdvance, storedMark, askedThisVisit, count }: AskFacts): boolean {
  return askAboutAutoAdvance && storedMark !== "1" && !askedThisVisit && count >= AUTO_ADVANCE_ASK_AFTER;
}
