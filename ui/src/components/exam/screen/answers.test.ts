import { describe, expect, it } from "vitest";
import type { QuestionPaper, Responses } from "../../../records/examRecords";
import { checkUnansweredQuestions, countAnsweredFlat, electiveNotice, isAnswered } from "./answers";

describe("isAnswered", () => {
  it.each([
    [null, false],
    [undefined, false],
    ["", false],
    ["<p></p>", false],
    ["<p>&nbsp;</p>", false],
    ["<p>&#160; &NBSP;</p>", false],
    ['<p><span data-type="inline-math" data-latex="   "></span></p>', false],
    ['<p><span data-type="inline-math" data-latex="x^2"></span></p>', true],
    ["<p>Water boils at 100°C</p>", true],
    ["Option B", true],
  ])("%j → %s", (answer, expected) => expect(isAnswered(answer)).toBe(expected));

  it("differs from the flat count, which does not look into HTML", () => {
    expect(countAnsweredFlat([{ answer: "<p>&nbsp;</p>" }, { answer: " " }, { answer: null }, { answer: "A" }])).toBe(2);
  });
});

const question = (id: string, compulsory?: boolean) => ({ id, question: "", questionType: "ESSAY", compulsory });

function paperWith(electiveAnswerCount: number): QuestionPaper {
  return [
    {
      id: "p",
      sections: [
        {
          id: "s",
          electiveAnswerCount,
          questions: [question("c1", true), question("c2"), ...["e1", "e2", "e3", "e4", "e5"].map((id) => question(id, false))],
        },
        { id: "empty", questions: [] },
      ],
    },
  ];
}

function responsesFor(answered: string[]): Responses {
  return [
    [
      ["c1", "c2", "e1", "e2", "e3", "e4", "e5"].map((id) => ({
        subjectId: "p",
        sectionId: "s",
        id,
        answer: answered.includes(id) ? "<p>yes</p>" : null,
      })),
      [],
    ],
  ];
}

describe("checkUnansweredQuestions", () => {
  it.each([
    ["compulsory answered, 1 of 2 electives", ["c1", "c2", "e1"], 2, 1],
    ["compulsory answered, 3 electives (more than needed)", ["c1", "c2", "e1", "e2", "e3"], 2, 0],
    ["a missing compulsory flag counts as compulsory", ["c1", "e1", "e2"], 2, 1],
    ["nothing answered", [], 2, 4],
    ["electives never owed without a requirement", ["c1", "c2"], 0, 0],
  ])("%s", (_name, answered, required, owed) =>
    expect(checkUnansweredQuestions(paperWith(required), responsesFor(answered))).toBe(owed),
  );
});

describe("elective notice", () => {
  it("names the pool and the requirement", () => {
    expect(electiveNotice(paperWith(2)[0].sections[0])).toBe(
      "This section has 5 elective questions — you only need to answer 2; your best 2 scores will count.",
    );
  });
  it.each([0])("is absent when %d electives are required", (n) => expect(electiveNotice(paperWith(n)[0].sections[0])).toBeNull());
  it("is absent for a section without electives or no section", () => {
    expect(electiveNotice({ questions: [question("a")], electiveAnswerCount: 2 })).toBeNull();
    expect(electiveNotice(undefined)).toBeNull();
  });
});
