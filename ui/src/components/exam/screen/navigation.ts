import type { Position, QuestionPaper } from "../../../records/examRecords";

/** The page rules the exam screen moves by. */
export interface NavigationRules {
  allowBack: boolean;
  oneAtATime: boolean;
}

const questionCount = (paper: QuestionPaper, subject: number, section: number): number =>
  paper[subject]?.sections?.[section]?.questions?.length ?? 0;

/**
 * Whether `a` comes before `b`: an earlier subject paper, an earlier section of the same one, or,
 * one question per page, an earlier question of the same section. On the whole-section page no
 * question of a section is before another.
 */
export function isBefore(a: Position, b: Position, oneAtATime: boolean): boolean {
  if (a.subject !== b.subject) return a.subject < b.subject;
  if (a.section !== b.section) return a.section < b.section;
  return oneAtATime && a.question < b.question;
}

/** A destination going back forbids. */
export function isForbidden(destination: Position, position: Position, rules: NavigationRules): boolean {
  return !rules.allowBack && isBefore(destination, position, rules.oneAtATime);
}

/** Every (subject, section) pair with at least one question, in screen order. */
export function answerableSections(paper: QuestionPaper): { subject: number; section: number }[] {
  const pairs: { subject: number; section: number }[] = [];
  paper.forEach((s, subject) =>
    (s.sections ?? []).forEach((c, section) => {
      if ((c.questions ?? []).length > 0) pairs.push({ subject, section });
    }),
  );
  return pairs;
}

/** The first question of the first section that has one; {0, 0, 0} when none has any. */
export function findFirstAnswerablePosition(paper: QuestionPaper): Position {
  const first = answerableSections(paper)[0];
  return first ? { ...first, question: 0 } : { subject: 0, section: 0, question: 0 };
}

/**
 * The position after Next or Previous, or null when nothing moves. Moves within the section first
 * (whole sections on the whole-section page), then to the neighbouring answerable section, across
 * subject papers; never into a section without questions.
 */
export function navigateQuestion(
  paper: QuestionPaper,
  position: Position,
  direction: "next" | "prev",
  rules: NavigationRules,
): Position | null {
  if (direction === "prev" && !rules.allowBack) return null;
  const count = questionCount(paper, position.subject, position.section);
  const q = rules.oneAtATime ? position.question : direction === "next" ? count - 1 : 0;
  if (direction === "next" && q + 1 < count) return { ...position, question: q + 1 };
  if (direction === "prev" && q > 0) return { ...position, question: q - 1 };

  const pairs = answerableSections(paper);
  const here = pairs.findIndex((p) => p.subject === position.subject && p.section === position.section);
  if (here === -1) return null;
  const target = pairs[here + (direction === "next" ? 1 : -1)];
  if (!target) return null;
  const last = questionCount(paper, target.subject, target.section) - 1;
  return { ...target, question: direction === "prev" && rules.oneAtATime ? last : 0 };
}

/** Paper initials for a subject tab: first letters upper-cased and joined ("first paper" → "FP"). */
export function paperInitials(paper: string | null | undefined): string | undefined {
  if (!paper) return undefined;
  return paper
    .split(" ")
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase())
    .join("");
}
