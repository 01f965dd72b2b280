import type { QuestionPaper, ResponseEntry, Responses, Section } from "../../../records/examRecords";

const OBJECTIVE_TYPES = new Set(["MCQ", "TRUE_FALSE"]);

/** Whether a question is answered by choosing an option; every other kind is written. */
export const isObjectiveType = (questionType: string | null | undefined): boolean => OBJECTIVE_TYPES.has(questionType ?? "");

/** Whether any question of the paper is answered in writing (and so needs the answer editor). */
export function hasWrittenQuestion(paper: QuestionPaper | null | undefined): boolean {
  return (paper ?? []).some((s) => (s.sections ?? []).some((c) => (c.questions ?? []).some((q) => !isObjectiveType(q.questionType))));
}

const FORMULA_WITH_SOURCE = /data-latex="[^"]*\S[^"]*"/;

/**
 * Whether an answer counts as answered: a formula element with TeX in it does; otherwise what is
 * left after tags and non-breaking spaces become spaces must not be blank.
 */
export function isAnswered(answer: string | null | undefined): boolean {
  if (answer === null || answer === undefined || answer === "") return false;
  if (FORMULA_WITH_SOURCE.test(answer)) return true;
  return answer.replace(/<[^>]*>/g, " ").replace(/&nbsp;|&#160;/gi, " ").trim() !== "";
}

/** Entries whose answer is a text that is not blank; HTML is not looked into. */
export function countAnsweredFlat(flat: readonly Pick<ResponseEntry, "answer">[]): number {
  return flat.filter((entry) => typeof entry.answer === "string" && entry.answer.trim() !== "").length;
}

/** Questions over all sections of all subject papers; missing lists count as empty. */
export function countTotalQuestions(paper: QuestionPaper | null | undefined): number {
  return (paper ?? []).reduce(
    (sum, s) => sum + (s.sections ?? []).reduce((n, c) => n + (c.questions ?? []).length, 0),
    0,
  );
}

/**
 * Answers still owed: every compulsory question (compulsory true or missing) not answered, plus,
 * per section, the electives short of `electiveAnswerCount`. Extra unanswered electives never count.
 */
export function checkUnansweredQuestions(paper: QuestionPaper, responses: Responses): number {
  let owed = 0;
  paper.forEach((s, si) =>
    (s.sections ?? []).forEach((section, ci) => {
      let electivesAnswered = 0;
      (section.questions ?? []).forEach((question, qi) => {
        const answered = isAnswered(responses[si]?.[ci]?.[qi]?.answer);
        if (question.compulsory === false) {
          if (answered) electivesAnswered += 1;
        } else if (!answered) {
          owed += 1;
        }
      });
      owed += Math.max(0, (section.electiveAnswerCount ?? 0) - electivesAnswered);
    }),
  );
  return owed;
}

/** The elective notice of a section, or null when it has no electives or needs none. */
export function electiveNotice(section: Pick<Section, "questions" | "electiveAnswerCount"> | undefined): string | null {
  if (!section) return null;
  const pool = (section.questions ?? []).filter((q) => q.compulsory === false).length;
  const required = section.electiveAnswerCount ?? 0;
  if (pool === 0 || required === 0) return null;
  return `This section has ${pool} elective questions — you only need to answer ${required}; your best ${required} scores will count.`;
}
