import { describe, expect, it } from "vitest";
import type { QuestionPaper } from "../../../records/examRecords";
import { findFirstAnswerablePosition, isForbidden, navigateQuestion, paperInitials } from "./navigation";

const qs = (n: number, prefix: string) =>
  Array.from({ length: n }, (_, i) => ({ id: `${prefix}${i}`, question: "", questionType: "MCQ" }));

// Subject 0: an empty first section, then 2 questions; subject 1: 3 questions, an empty section, 1 question.
const paper: QuestionPaper = [
  { id: "s0", sections: [{ id: "a", questions: [] }, { id: "b", questions: qs(2, "b") }] },
  {
    id: "s1",
    sections: [
      { id: "c", questions: qs(3, "c") },
      { id: "d", questions: [] },
      { id: "e", questions: qs(1, "e") },
    ],
  },
];

const at = (subject: number, section: number, question: number) => ({ subject, section, question });
const one = { allowBack: true, oneAtATime: true };
const whole = { allowBack: true, oneAtATime: false };
const oneNoBack = { allowBack: false, oneAtATime: true };

describe("opening position", () => {
  it.each([
    ["skips a first section without questions", paper, at(0, 1, 0)],
    ["is 0,0,0 when no section has questions", [{ id: "x", sections: [{ id: "y", questions: [] }] }], at(0, 0, 0)],
    ["is 0,0,0 for an empty paper", [], at(0, 0, 0)],
  ] as const)("%s", (_name, p, expected) => expect(findFirstAnswerablePosition(p as QuestionPaper)).toEqual(expected));
});

describe("Next and Previous", () => {
  it.each([
    ["next within a section", at(0, 1, 0), "next", one, at(0, 1, 1)],
    ["next across subject papers", at(0, 1, 1), "next", one, at(1, 0, 0)],
    ["next skips a section without questions", at(1, 0, 2), "next", one, at(1, 2, 0)],
    ["next on the last question does nothing", at(1, 2, 0), "next", one, null],
    ["prev to the last question of the previous subject paper", at(1, 0, 0), "prev", one, at(0, 1, 1)],
    ["prev skips a section without questions", at(1, 2, 0), "prev", one, at(1, 0, 2)],
    ["prev with going back off does nothing", at(0, 1, 1), "prev", oneNoBack, null],
    ["next with going back off still moves", at(0, 1, 1), "next", oneNoBack, at(1, 0, 0)],
    ["whole-section next moves a whole section", at(0, 1, 0), "next", whole, at(1, 0, 0)],
    ["whole-section prev lands on question 0", at(1, 2, 0), "prev", whole, at(1, 0, 0)],
    ["from a section without questions nothing moves", at(1, 1, 0), "next", one, null],
    ["from the empty first section nothing moves", at(0, 0, 0), "prev", one, null],
  ] as const)("%s", (_name, from, direction, rules, expected) =>
    expect(navigateQuestion(paper, from, direction, rules)).toEqual(expected),
  );

  it("does nothing on a paper without questions", () => {
    const empty: QuestionPaper = [{ id: "x", sections: [{ id: "y", questions: [] }] }];
    expect(navigateQuestion(empty, at(0, 0, 0), "next", one)).toBeNull();
    expect(navigateQuestion(empty, at(0, 0, 0), "prev", one)).toBeNull();
  });
});

describe("going-back test", () => {
  it.each([
    ["an earlier subject paper", at(0, 5, 5), at(1, 0, 0), oneNoBack, true],
    ["an earlier section", at(1, 0, 9), at(1, 2, 0), oneNoBack, true],
    ["an earlier question, one per page", at(1, 0, 0), at(1, 0, 1), oneNoBack, true],
    ["an earlier question on the whole-section page", at(1, 0, 0), at(1, 0, 1), { allowBack: false, oneAtATime: false }, false],
    ["a later question", at(1, 0, 2), at(1, 0, 1), oneNoBack, false],
    ["anything while going back is allowed", at(0, 0, 0), at(1, 0, 1), one, false],
  ] as const)("%s", (_name, destination, position, rules, forbidden) =>
    expect(isForbidden(destination, position, rules)).toBe(forbidden),
  );
});

describe("paper initials", () => {
  it.each([
    ["first paper", "FP"],
    ["objective", "O"],
    ["  general   paper ", "GP"],
    [undefined, undefined],
  ])("%j → %j", (paperName, expected) => expect(paperInitials(paperName)).toBe(expected));
});
