import { describe, expect, it } from "vitest";
import type { QuestionPaper } from "../../../records/examRecords";
import {
  AUTO_ADVANCE_ASK_AFTER,
  autoAdvanceAskedKey,
  autoAdvanceDestination,
  shouldAskAboutAutoAdvance,
  triggersAutoAdvance,
} from "./autoAdvance";

const qs = (n: number, prefix: string) =>
  Array.from({ length: n }, (_, i) => ({ id: `${prefix}${i}`, question: "", questionType: "MCQ" }));

// Subject 0: 2 questions, then an empty section, then 1 question; subject 1: 2 questions.
const paper: QuestionPaper = [
  { id: "s0", sections: [{ id: "a", questions: qs(2, "a") }, { id: "b", questions: [] }, { id: "c", questions: qs(1, "c") }] },
  { id: "s1", sections: [{ id: "d", questions: qs(2, "d") }] },
];
const at = (subject: number, section: number, question: number) => ({ subject, section, question });
const one = { allowBack: true, oneAtATime: true };
const oneNoBack = { allowBack: false, oneAtATime: true };
const whole = { allowBack: true, oneAtATime: false };
const wholeNoBack = { allowBack: false, oneAtATime: false };

describe("which answers schedule a move", () => {
  const base = { questionType: "MCQ", byChoice: true, answeredBefore: false, autoAdvance: true };
  it.each([
    ["first choice on a multiple-choice question", base, true],
    ["first choice on a true/false question", { ...base, questionType: "TRUE_FALSE" }, true],
    ["a choice on a question that was cleared before", { ...base, answeredBefore: false }, true],
    ["a different option for an answered question", { ...base, answeredBefore: true }, false],
    ["a written answer", { ...base, questionType: "ESSAY", byChoice: false }, false],
    ["an essay even if reported as a choice", { ...base, questionType: "ESSAY" }, false],
    ["Clear answer", { ...base, byChoice: false }, false],
    ["a question of unknown type", { ...base, questionType: undefined }, false],
    ["the preference off", { ...base, autoAdvance: false }, false],
  ] as const)("%s", (_name, facts, expected) => expect(triggersAutoAdvance(facts)).toBe(expected));
});

describe("where a due move lands", () => {
  const facts = { paper, dialogOpen: false };
  it.each([
    ["one per page: the next question", at(0, 0, 0), at(0, 0, 0), one, at(0, 0, 1)],
    ["one per page: on past an empty section", at(0, 0, 1), at(0, 0, 1), one, at(0, 2, 0)],
    ["one per page: into the next subject paper", at(0, 2, 0), at(0, 2, 0), one, at(1, 0, 0)],
    ["one per page: nothing after the paper's last question", at(1, 0, 1), at(1, 0, 1), one, null],
    ["no going back: within the section", at(1, 0, 0), at(1, 0, 0), oneNoBack, at(1, 0, 1)],
    ["no going back: never out of the section", at(0, 0, 1), at(0, 0, 1), oneNoBack, null],
    ["no going back: never into the next subject paper", at(0, 2, 0), at(0, 2, 0), oneNoBack, null],
    ["the student moved meanwhile: stays where they went", at(0, 0, 0), at(1, 0, 1), one, null],
    ["whole section: the next question of the section", at(0, 0, 0), at(0, 0, 0), whole, at(0, 0, 1)],
    ["whole section: nothing after the section's last question", at(0, 0, 1), at(0, 0, 1), whole, null],
    ["whole section without going back: the next question", at(1, 0, 0), at(1, 0, 0), wholeNoBack, at(1, 0, 1)],
    ["whole section: the student went to another question", at(1, 0, 0), at(1, 0, 1), whole, null],
    ["a section missing from the paper", at(3, 0, 0), at(3, 0, 0), whole, null],
  ] as const)("%s", (_name, answered, position, rules, expected) =>
    expect(autoAdvanceDestination({ ...facts, answered, position, rules })).toEqual(expected),
  );

  it.each([one, whole])("never while a dialog is open (%j)", (rules) =>
    expect(autoAdvanceDestination({ paper, answered: at(0, 0, 0), position: at(0, 0, 0), rules, dialogOpen: true })).toBeNull(),
  );
});

describe("asking once per exam", () => {
  const base = { askAboutAutoAdvance: true, storedMark: null, askedThisVisit: false, count: AUTO_ADVANCE_ASK_AFTER };
  it.each([
    ["at the fifth move", base, true],
    ["not before", { ...base, count: AUTO_ADVANCE_ASK_AFTER - 1 }, false],
    ["later moves of a visit where it was not put (the mark could not be read)", { ...base, count: 9 }, true],
    ["not again in the same visit", { ...base, count: 6, askedThisVisit: true }, false],
    ["not after a reload once marked", { ...base, storedMark: "1" }, false],
    ["a mark of another value does not count", { ...base, storedMark: "yes" }, true],
    ["never with the question turned off", { ...base, askAboutAutoAdvance: false }, false],
  ] as const)("%s", (_name, facts, expected) => expect(shouldAskAboutAutoAdvance(facts)).toBe(expected));

  it.each([
    ["a real exam", "sess-1", false, "autoAdvanceAsked:sess-1"],
    ["a practice attempt", undefined, true, "autoAdvanceAsked:practice"],
    ["a practice attempt that carries a session id", "sess-2", true, "autoAdvanceAsked:practice"],
    ["no session", null, false, "autoAdvanceAsked:practice"],
  ] as const)("marks %s under its own key", (_name, sessionId, practiceMode, key) =>
    expect(autoAdvanceAskedKey(sessionId, practiceMode)).toBe(key),
  );
});
