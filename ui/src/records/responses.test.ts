import { describe, expect, it } from "vitest";
import type { QuestionPaper, ResponseEntry, Responses } from "./examRecords";
import {
  createResponsesArray,
  flattenResponses,
  groupResponsesForSubmission,
  restoreResponses,
  type SavedResponse,
} from "./responses";

/** A paper from a compact outline: { subjectPaperId: { sectionId: [questionIds] } }. */
function paperOf(outline: Record<string, Record<string, string[]>>): QuestionPaper {
  return Object.entries(outline).map(([id, sections]) => ({
    id,
    sections: Object.entries(sections).map(([sectionId, questionIds]) => ({
      id: sectionId,
      questions: questionIds.map((questionId) => ({ id: questionId, question: `<p>${questionId}</p>`, questionType: "MCQ" })),
    })),
  }));
}

const entry = (subjectId: string, sectionId: string, id: string, answer: string | null = null): ResponseEntry => ({
  subjectId,
  sectionId,
  id,
  answer,
});

// Two subject papers; the second has an instructions-only section in the middle.
const paper = paperOf({
  maths: { alg: ["m1", "m2"] },
  eng: { comp: ["e1"], notes: [], essay: ["e2", "e3"] },
});

const answersOf = (responses: Responses) => responses.map((s) => s.map((c) => c.map((q) => q.answer)));

describe("createResponsesArray", () => {
  it("nests one null entry per question exactly like the paper, an empty section giving an empty list", () => {
    expect(createResponsesArray(paper)).toEqual([
      [[entry("maths", "alg", "m1"), entry("maths", "alg", "m2")]],
      [[entry("eng", "comp", "e1")], [], [entry("eng", "essay", "e2"), entry("eng", "essay", "e3")]],
    ]);
  });

  it.each([
    ["an empty paper", [] as QuestionPaper, []],
    ["a subject paper without sections", paperOf({ maths: {} }), [[]]],
  ])("%s", (_name, input, expected) => {
    expect(createResponsesArray(input)).toEqual(expected);
  });
});

describe("restoreResponses", () => {
  describe("valid", () => {
    it.each<[string, SavedResponse[] | null | undefined, (string | null)[][][]]>([
      ["absent saved list gives the skeleton", undefined, [[[null, null]], [[null], [], [null, null]]]],
      ["null saved list gives the skeleton", null, [[[null, null]], [[null], [], [null, null]]]],
      ["empty saved list gives the skeleton", [], [[[null, null]], [[null], [], [null, null]]]],
      [
        "answers go back by question id, unanswered questions stay null",
        [entry("maths", "alg", "m2", "4"), entry("eng", "essay", "e3", "<p>Dear Sir</p>")],
        [[[null, "4"]], [[null], [], [null, "<p>Dear Sir</p>"]]],
      ],
      [
        "a cleared objective answer stays the empty text, not null",
        [entry("maths", "alg", "m1", "")],
        [[["", null]], [[null], [], [null, null]]],
      ],
      [
        "a later entry for the same question wins",
        [entry("maths", "alg", "m1", "A"), entry("maths", "alg", "m1", "B")],
        [[["B", null]], [[null], [], [null, null]]],
      ],
      [
        "a later null for the same question wins too",
        [entry("maths", "alg", "m1", "A"), entry("maths", "alg", "m1", null)],
        [[[null, null]], [[null], [], [null, null]]],
      ],
    ])("%s", (_name, saved, expected) => {
      expect(answersOf(restoreResponses(paper, saved))).toEqual(expected);
    });

    it("puts each answer back on its question after the subject papers and sections were reordered", () => {
      const saved = [entry("maths", "alg", "m1", "A"), entry("eng", "comp", "e1", "B"), entry("eng", "essay", "e2", "C")];
      const shuffled = paperOf({ eng: { essay: ["e3", "e2"], notes: [], comp: ["e1"] }, maths: { alg: ["m2", "m1"] } });
      expect(restoreResponses(shuffled, saved)).toEqual([
        [[entry("eng", "essay", "e3"), entry("eng", "essay", "e2", "C")], [], [entry("eng", "comp", "e1", "B")]],
        [[entry("maths", "alg", "m2"), entry("maths", "alg", "m1", "A")]],
      ]);
    });

    it("takes the ids from the paper, not from the saved entry, when a question moved section", () => {
      const restored = restoreResponses(paper, [entry("old-subject", "old-section", "e1", "moved")]);
      expect(restored[1][0][0]).toEqual(entry("eng", "comp", "e1", "moved"));
    });
  });

  describe("invalid", () => {
    it.each<[string, unknown[]]>([
      ["an answer for a question no longer in the paper is dropped", [entry("maths", "alg", "gone", "X")]],
      ["entries without a question id are skipped", [{ answer: "X" }, { id: null, answer: "Y" }, null, "m1"]],
      ["a non-text answer counts as never answered", [{ id: "m1", answer: 42 }, { id: "e1", answer: { text: "x" } }]],
    ])("%s", (_name, saved) => {
      expect(restoreResponses(paper, saved as SavedResponse[])).toEqual(createResponsesArray(paper));
    });
  });
});

describe("flattenResponses", () => {
  it.each<[string, Responses, ResponseEntry[]]>([
    ["no responses", [], []],
    ["only empty sections", [[[], []], [[]]], []],
    [
      "paper order, answered or not, empty sections contributing nothing",
      [
        [[entry("s1", "a", "q1", "x"), entry("s1", "a", "q2")], []],
        [[], [entry("s2", "b", "q3", "")]],
      ],
      [entry("s1", "a", "q1", "x"), entry("s1", "a", "q2"), entry("s2", "b", "q3", "")],
    ],
  ])("%s", (_name, responses, expected) => {
    expect(flattenResponses(responses)).toEqual(expected);
  });

  it("inverts the nesting of a restore: flatten then restore gives the same responses", () => {
    const responses = restoreResponses(paper, [entry("maths", "alg", "m2", "4"), entry("eng", "essay", "e2", "<p>x</p>")]);
    expect(restoreResponses(paper, flattenResponses(responses))).toEqual(responses);
  });
});

describe("groupResponsesForSubmission", () => {
  it("gives one element per subject paper with its id and its sections' entries unchanged", () => {
    const responses = restoreResponses(paper, [entry("eng", "comp", "e1", "B")]);
    expect(groupResponsesForSubmission(responses, paper)).toEqual([
      { question: "maths", answers: responses[0] },
      { question: "eng", answers: [[entry("eng", "comp", "e1", "B")], [], [entry("eng", "essay", "e2"), entry("eng", "essay", "e3")]] },
    ]);
  });

  it("sends empty answers for a subject paper the responses do not reach", () => {
    const responses = createResponsesArray(paper).slice(0, 1);
    expect(groupResponsesForSubmission(responses, paper)[1]).toEqual({ question: "eng", answers: [] });
  });
});
