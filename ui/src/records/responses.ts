import type { Id, QuestionPaper, ResponseEntry, Responses, SubjectResponses } from "./examRecords";

/** A saved entry as the server or storage gives it back; only `id` and `answer` are read. */
export interface SavedResponse {
  id?: Id | null;
  answer?: string | null;
}

function responsesShapedLike(paper: QuestionPaper, answerFor: (questionId: Id) => string | null): Responses {
  return paper.map((subjectPaper) =>
    subjectPaper.sections.map((section) =>
      section.questions.map((question) => ({
        subjectId: subjectPaper.id,
        sectionId: section.id,
        id: question.id,
        answer: answerFor(question.id),
      })),
    ),
  );
}

/** The responses for `paper` with every answer null: one entry per question, nested like the paper. */
export function createResponsesArray(paper: QuestionPaper): Responses {
  return responsesShapedLike(paper, () => null);
}

/**
 * The responses for `paper` with the saved answers put back by question id alone (a later entry
 * with the same id wins), so a reshuffled paper, or a question moved to another section, keeps its
 * answer. Entries for questions not in the paper are dropped; a question without one gets null.
 * An absent or empty `saved` gives the skeleton.
 */
export function restoreResponses(paper: QuestionPaper, saved: readonly SavedResponse[] | null | undefined): Responses {
  if (!saved || saved.length === 0) return createResponsesArray(paper);
  const answers = new Map<Id, string | null>();
  for (const entry of saved) {
    // The list crossed the network or storage: an entry without a question id cannot be placed.
    if (entry === null || typeof entry !== "object" || typeof entry.id !== "string") continue;
    answers.set(entry.id, typeof entry.answer === "string" ? entry.answer : null);
  }
  return responsesShapedLike(paper, (questionId) => answers.get(questionId) ?? null);
}

/**
 * The save form: every entry in paper order (subject papers, their sections, their questions),
 * answered or not, with its four fields. Empty sections contribute nothing.
 */
export function flattenResponses(responses: Responses): ResponseEntry[] {
  return responses.flat(2);
}

/**
 * The hand-in form: one element per subject paper of `paper`, in its order, holding that paper's
 * id and its sections' responses as they stand.
 */
export function groupResponsesForSubmission(responses: Responses, paper: QuestionPaper): SubjectResponses[] {
  return paper.map((subjectPaper, index) => ({
    question: subjectPaper.id,
    // A paper the responses do not reach yet sends no answers rather than a hole the server refuses.
    answers: responses[index] ?? [],
  }));
}
