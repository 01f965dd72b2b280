import { describe, expect, it } from "vitest";
import { buildGenerateInput, ownClassName, parseQuestionCount, practiceSubjects, splitTopics } from "./practiceSetupRules";

const form = { subjectId: "sub-maths", count: "10", timed: true, topics: "", classFilterName: "" };

describe("buildGenerateInput", () => {
  it.each([
    ["the defaults", {}, { subjectId: "sub-maths", numberOfQuestions: 10, timed: true }],
    ["a count of 12", { count: "12" }, { subjectId: "sub-maths", numberOfQuestions: 12, timed: true }],
    ["the leading number of the text", { count: "12abc" }, { subjectId: "sub-maths", numberOfQuestions: 12, timed: true }],
    ["the bounds", { count: "1" }, { subjectId: "sub-maths", numberOfQuestions: 1, timed: true }],
    ["the upper bound", { count: "100" }, { subjectId: "sub-maths", numberOfQuestions: 100, timed: true }],
    ["untimed", { timed: false }, { subjectId: "sub-maths", numberOfQuestions: 10, timed: false }],
    ["topics", { topics: "fractions, ,algebra" }, { subjectId: "sub-maths", numberOfQuestions: 10, timed: true, topics: ["fractions", "algebra"] }],
    ["another class", { classFilterName: "SSS 1" }, { subjectId: "sub-maths", numberOfQuestions: 10, timed: true, classFilterName: "SSS 1" }],
  ])("sends %s", (_name, change, input) => {
    expect(buildGenerateInput({ ...form, ...change })).toEqual({ input });
  });

  it.each([
    [{ subjectId: "" }, "Select a subject."],
    // The subject is checked before the count.
    [{ subjectId: "", count: "0" }, "Select a subject."],
    [{ count: "0" }, "Number of questions must be between 1 and 100."],
    [{ count: "101" }, "Number of questions must be between 1 and 100."],
    [{ count: "" }, "Number of questions must be between 1 and 100."],
    [{ count: "ten" }, "Number of questions must be between 1 and 100."],
    [{ count: "-1" }, "Number of questions must be between 1 and 100."],
  ])("refuses %j", (change, error) => {
    expect(buildGenerateInput({ ...form, ...change })).toEqual({ error });
  });
});

describe("the form's pieces", () => {
  it.each([
    ["12", 12],
    [" 7", 7],
    ["3.9", 3],
    ["1e2", 1],
    ["", null],
    ["abc", null],
  ])("the count of %j is %j", (text, count) => expect(parseQuestionCount(text)).toBe(count));

  it("splits topics at commas and line breaks", () => {
    expect(splitTopics(" fractions ,\nalgebra\r\n,, geometry ")).toEqual(["fractions", "algebra", "geometry"]);
    expect(splitTopics("  ")).toEqual([]);
  });

  it.each([
    ["the class at the record's index", { class: { class: { class: 2 } }, school: { educationSystem: { classes: ["A", "B", "C"] } } }, "C"],
    ["an index past the list", { class: { class: { class: 5 } }, school: { educationSystem: { classes: ["A"] } } }, null],
    ["no class record", { school: { educationSystem: { classes: ["A"] } } }, null],
    ["no education system", { class: { class: { class: 0 } }, school: {} }, null],
  ])("own class name: %s", (_name, student, name) => expect(ownClassName(student)).toBe(name));

  it("keeps subjects that have an id", () => {
    expect(practiceSubjects({ subjects: [{ id: "a", name: "A" }, { name: "no id" }, null, { id: "b" }] })).toEqual([
      { id: "a", name: "A" },
      { id: "b", name: "" },
    ]);
    expect(practiceSubjects({})).toEqual([]);
  });
});
