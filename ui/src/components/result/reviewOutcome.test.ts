import { describe, expect, it } from "vitest";
import type { ReviewItem } from "../../records/examRecords";
import {
  reviewMarksText,
  reviewOptionLetter,
  reviewOptionMarks,
  reviewOutcomeOf,
  reviewPlainAnswer,
  reviewSameAnswer,
  type ReviewOutcome,
} from "./reviewOutcome";

const item = (fields: Partial<ReviewItem>): ReviewItem => ({ id: "q1", answered: true, pending: false, ...fields });

describe("reviewOutcomeOf", () => {
  describe("valid", () => {
    it.each<[string, Partial<ReviewItem>, ReviewOutcome]>([
      ["marked right", { isCorrect: true }, "right"],
      ["marked wrong", { isCorrect: false }, "wrong"],
      ["not answered (the server also marks it wrong)", { answered: false, isCorrect: false }, "unanswered"],
      ["a written answer waiting for a teacher", { pending: true, isCorrect: null }, "pending"],
      ["answered, correctness hidden", { isCorrect: null }, "answered"],
    ])("%s", (_name, fields, expected) => {
      expect(reviewOutcomeOf(item(fields))).toBe(expected);
    });
  });

  describe("edge", () => {
    it.each<[string, Partial<ReviewItem>, ReviewOutcome]>([
      ["pending and unanswered counts as pending", { pending: true, answered: false }, "pending"],
      ["pending wins over a correctness", { pending: true, isCorrect: true }, "pending"],
      ["answered absent and nothing marked", { answered: undefined, isCorrect: undefined }, "answered"],
    ])("%s", (_name, fields, expected) => {
      expect(reviewOutcomeOf(item(fields))).toBe(expected);
    });
  });
});

describe("reviewPlainAnswer and reviewSameAnswer", () => {
  describe("valid", () => {
    it.each<[string, string, string]>([
      ["tags become spaces", "<p>10<sup>2</sup> cm</p>", "10 2 cm"],
      ["white space runs collapse and ends are trimmed", "  a \n\t b  ", "a b"],
      ["a lone '<' with no '>' after it is kept", "x < 3", "x < 3"],
      ["a formula keeps its TeX", '<p>x = <span data-latex="\\frac{17}{12}"></span></p>', "x = \\frac{17}{12}"],
    ])("%s", (_name, html, plain) => {
      expect(reviewPlainAnswer(html)).toBe(plain);
    });

    it.each<[string, string | null | undefined, string | null | undefined, boolean]>([
      ["an option in a paragraph and a stored answer with a trailing space", "<p>All of the above</p>", "All of the above ", true],
      ["different words", "<p>10 cm</p>", "12 cm", false],
      ["case matters", "Paris", "paris", false],
      ["the same formula, wrapped or not", '<p><span data-latex="x = 6"></span></p>', '<span data-latex="x = 6"></span> ', true],
      ["two formula options (no text in either) differ", '<span data-latex="x = 6"></span>', '<span data-latex="x = 2 \\text{ or } x = 3"></span>', false],
      ["text before different formulas", 'x = <span data-latex="2"></span>', 'x = <span data-latex="3"></span>', false],
      ["two pictures alone differ by their markup", '<img src="a.png">', '<img src="b.png">', false],
      ["the same picture alone", '<p><img src="a.png"></p>', '<p><img src="a.png"></p>', true],
    ])("%s", (_name, a, b, same) => {
      expect(reviewSameAnswer(a, b)).toBe(same);
    });
  });

  describe("invalid", () => {
    it.each<[string, string | null | undefined, string | null | undefined]>([
      ["null and null", null, null],
      ["an option and a hidden answer", "10 cm", null],
      ["absent", undefined, "10 cm"],
    ])("%s are never the same", (_name, a, b) => {
      expect(reviewSameAnswer(a, b)).toBe(false);
    });
  });
});

describe("reviewOptionMarks", () => {
  const options = ["<p>8 cm</p>", "<p>10 cm</p>", "<p>14 cm</p>"];
  it.each<[string, Partial<ReviewItem>, [boolean, boolean, boolean][]]>([
    [
      "the chosen option is also the right one: both tags, no red",
      { studentAnswer: "10 cm", correctAnswer: "10 cm", isCorrect: true },
      [[false, false, false], [true, true, false], [false, false, false]],
    ],
    [
      "a wrong choice: the student's option red, another green",
      { studentAnswer: "14 cm", correctAnswer: "10 cm", isCorrect: false },
      [[false, false, false], [false, true, false], [true, false, true]],
    ],
    [
      "correct answers hidden: only the student's option, drawn dark",
      { studentAnswer: "8 cm", correctAnswer: null, isCorrect: null },
      [[true, false, false], [false, false, false], [false, false, false]],
    ],
    [
      "student answers hidden: only the right option",
      { studentAnswer: null, correctAnswer: "10 cm", isCorrect: false },
      [[false, false, false], [false, true, false], [false, false, false]],
    ],
  ])("%s", (_name, fields, expected) => {
    const review = item(fields);
    expect(options.map((o) => Object.values(reviewOptionMarks(review, o)))).toEqual(expected);
  });
});

describe("reviewMarksText", () => {
  it.each<[string, Partial<ReviewItem>, string | null]>([
    ["several marks", { score: 2, maxScore: 3 }, "2/3 marks"],
    ["one mark", { score: 1, maxScore: 1 }, "1/1 mark"],
    ["nothing earned of one", { score: 0, maxScore: 1 }, "0/1 mark"],
    ["a teacher's half mark", { score: 2.5, maxScore: 6 }, "2.5/6 marks"],
    ["score hidden", { score: null, maxScore: 2 }, null],
    ["pending: no score yet", { score: null, maxScore: null }, null],
  ])("%s", (_name, fields, expected) => {
    expect(reviewMarksText(item(fields))).toBe(expected);
  });
});

describe("reviewOptionLetter", () => {
  it.each<[number, string]>([
    [0, "A"],
    [3, "D"],
    [25, "Z"],
    [26, "AA"],
  ])("option %d is %s", (index, letter) => {
    expect(reviewOptionLetter(index)).toBe(letter);
  });
});
