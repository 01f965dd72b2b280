import { describe, expect, it } from "vitest";
import type { Grade } from "./examRecords";
import { areScoresWithheld, resultGrades, resultHasGrades } from "./result";

const maths: Grade = { id: "g1", attempts: 1, subject: { name: "maths" }, percentage: 72.5, totalPoints: 40, totalQuestions: 20 };
const withheld = (id: string): Grade => ({ id, attempts: 1, subject: { name: id }, percentage: null, totalPoints: null, totalQuestions: null });

describe("resultGrades", () => {
  describe("valid", () => {
    it.each<[string, unknown, Grade[]]>([
      ["a list of grades", { grades: [maths, withheld("eng")], review: [], timeTaken: 600 }, [maths, withheld("eng")]],
      ["a single grade object is a list of one", { grades: maths, timeTaken: 600 }, [maths]],
      ["an empty list of grades", { grades: [] }, []],
    ])("%s", (_name, result, expected) => {
      expect(resultGrades(result)).toEqual(expected);
    });
  });

  describe("invalid", () => {
    it.each<[string, unknown]>([
      ["the empty stored result (a list)", []],
      ["no result", null],
      ["a result without grades", { review: [], timeTaken: 10 }],
      ["grades of the wrong type", { grades: "A" }],
    ])("%s gives no grades", (_name, result) => {
      expect(resultGrades(result)).toEqual([]);
    });
  });
});

describe("resultHasGrades", () => {
  it.each<[string, unknown, boolean]>([
    ["nothing handed in", [], false],
    ["a result with grades", { grades: [maths] }, true],
    ["a result with an empty list of grades still holds grades", { grades: [] }, true],
    ["a single grade object", { grades: maths }, true],
    ["null grades", { grades: null }, false],
  ])("%s", (_name, result, expected) => {
    expect(resultHasGrades(result)).toBe(expected);
  });
});

describe("areScoresWithheld", () => {
  it.each<[string, Grade[], boolean]>([
    ["every percentage null: withheld, not zero", [withheld("maths"), withheld("eng")], true],
    ["percentages absent", [{ id: "g" }], true],
    ["one subject scored and one withheld: shown", [maths, withheld("eng")], false],
    ["a score of 0 is a score", [{ ...maths, percentage: 0 }], false],
    ["no grades at all is not withholding", [], false],
  ])("%s", (_name, grades, expected) => {
    expect(areScoresWithheld(grades)).toBe(expected);
  });
});
