import { describe, expect, it } from "vitest";
import type { ExamMeta, Grade } from "../../records/examRecords";
import {
  gradeBandOf,
  gradeBarFill,
  gradeFooter,
  gradeOverall,
  gradeShowCorrectAnswers,
  gradeShowScore,
  gradeTableContent,
  type GradeLetter,
} from "./gradeTable";

const grade = (percentage: number | null | undefined, totalPoints: number | null | undefined, attempts: number | null = 1): Grade => ({
  id: `g-${percentage}-${totalPoints}`,
  attempts,
  subject: { name: "maths" },
  percentage,
  totalPoints,
  totalQuestions: 10,
});

describe("gradeBandOf", () => {
  describe("valid", () => {
    it.each<[number, GradeLetter, string]>([
      [100, "A", "#16a34a"],
      [70, "A", "#16a34a"],
      [69.9, "B", "#2563eb"],
      [60, "B", "#2563eb"],
      [59.99, "C", "#d97706"],
      [50, "C", "#d97706"],
      [45, "D", "#ea580c"],
      [44.9, "F", "#dc2626"],
      [0, "F", "#dc2626"],
    ])("%d%% is %s", (percentage, letter, colour) => {
      expect(gradeBandOf(percentage)).toEqual({ letter, colour });
    });
  });

  describe("invalid", () => {
    it.each<[string, number | null | undefined]>([
      ["null", null],
      ["absent", undefined],
      ["NaN", Number.NaN],
    ])("%s is an F", (_name, percentage) => {
      expect(gradeBandOf(percentage).letter).toBe("F");
    });
  });
});

describe("gradeBarFill", () => {
  it.each<[number | null | undefined, number]>([
    [58, 58],
    [-5, 0],
    [140, 100],
    [null, 0],
  ])("%s fills %d", (percentage, fill) => {
    expect(gradeBarFill(percentage)).toBe(fill);
  });
});

describe("gradeOverall", () => {
  describe("valid", () => {
    it.each<[string, Grade[], number]>([
      ["weighted by points, not an average of percentages (80% of 50, 50% of 150)", [grade(80, 50), grade(50, 150)], 58],
      ["one subject", [grade(72.5, 40)], 73],
      ["a half rounds up", [grade(12.5, 8), grade(12.5, 8)], 13],
      ["the server's two-decimal percentages (33.33% of 3, 66.67% of 3)", [grade(33.33, 3), grade(66.67, 3)], 50],
      ["everything right", [grade(100, 16), grade(100, 4)], 100],
    ])("%s", (_name, grades, expected) => {
      expect(gradeOverall(grades)).toBe(expected);
    });
  });

  // 417 / 6 is 69.5 exactly, but 39.4 and 99.6 are no binary fractions: the division gives 69.4999…
  it("a 69.5% overall reached through such fractions shows as 70% and its A, never 69% and a B", () => {
    const overall = gradeOverall([grade(39.4, 3), grade(99.6, 3)]);
    expect([overall, gradeBandOf(overall).letter]).toEqual([70, "A"]);
  });

  describe("edge", () => {
    it.each<[string, Grade[], number]>([
      ["no grades", [], 0],
      ["no marks available anywhere", [grade(80, 0), grade(50, null)], 0],
      ["a grade without totalPoints adds nothing", [grade(100, null), grade(40, 10)], 40],
      ["a grade without a percentage counts its marks as earned 0", [grade(80, 10), grade(null, 10)], 40],
    ])("%s", (_name, grades, expected) => {
      expect(gradeOverall(grades)).toBe(expected);
    });
  });
});

describe("gradeTableContent", () => {
  it.each<[string, Grade[], string]>([
    ["no grades", [], "empty"],
    ["every percentage null: withheld", [grade(null, null), grade(null, null)], "withheld"],
    ["percentages absent: withheld", [grade(undefined, undefined)], "withheld"],
    ["one scored and one without: the table", [grade(60, 10), grade(null, null)], "scores"],
    ["a score of 0 is a score", [grade(0, 10)], "scores"],
  ])("%s", (_name, grades, expected) => {
    expect(gradeTableContent(grades)).toBe(expected);
  });
});

describe("gradeFooter", () => {
  describe("valid", () => {
    it.each<[string, Grade[], boolean, boolean, string]>([
      ["second attempt with review items", [grade(50, 10, 2)], true, false, "Attempt 2 · Your answers are listed below."],
      ["review items win over the flag", [grade(50, 10, 1)], true, true, "Attempt 1 · Your answers are listed below."],
      ["no review, answers shown by the school", [grade(50, 10, 1)], false, true, "Attempt 1 · Your detailed answers are available from your school."],
      ["no review, answers hidden", [grade(50, 10, 3)], false, false, "Attempt 3 · Contact your school for a detailed breakdown."],
    ])("%s", (_name, grades, hasReview, showCorrect, expected) => {
      expect(gradeFooter(grades, hasReview, showCorrect)).toBe(expected);
    });
  });

  describe("edge", () => {
    it.each<[string, Grade[]]>([
      ["no grades", []],
      ["the first grade has no attempt", [grade(50, 10, null), grade(50, 10, 2)]],
    ])("%s: no footer", (_name, grades) => {
      expect(gradeFooter(grades, true, true)).toBeNull();
    });
  });
});

describe("grading flags of the meta", () => {
  it.each<[string, ExamMeta, boolean, boolean]>([
    ["an exam-code meta without grading settings", { name: "x", settings: { timing: {} } }, true, false],
    ["no settings at all", {}, true, false],
    ["showScore false exactly hides scores", { settings: { grading: { showScore: false, showCorrectAnswers: true } } }, false, true],
    ["showScore null still shows them", { settings: { grading: { showScore: null, showCorrectAnswers: null } } }, true, false],
  ])("%s", (_name, meta, showScore, showCorrect) => {
    expect([gradeShowScore(meta), gradeShowCorrectAnswers(meta)]).toEqual([showScore, showCorrect]);
  });
});
