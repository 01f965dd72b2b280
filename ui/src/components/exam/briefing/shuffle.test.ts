import { describe, expect, it } from "vitest";
import type { QuestionPaper } from "../../../records/examRecords";
import { isExemptFromOptionShuffle, mulberry32, shuffleList, shufflePaper } from "./shuffle";

const q = (id: string, options: string[] = ["a", "b", "c", "d"], questionType = "MCQ") => ({
  id,
  question: id,
  options,
  questionType,
});

const paper: QuestionPaper = [
  { id: "p1", sections: [{ id: "s1", questions: [q("q1"), q("q2"), q("q3"), q("q4")] }, { id: "s2", questions: [] }] },
  { id: "p2", sections: [{ id: "s3", questions: [q("q5"), q("q6", ["True", "False"], "TRUE_FALSE")] }] },
  { id: "p3", sections: [{ id: "s4", questions: [q("q7", ["1", "2", "All of the above"])] }] },
];

const order = (p: QuestionPaper) =>
  p.map((s) => `${s.id}:` + s.sections.map((c) => `${c.id}(${c.questions.map((x) => x.id).join(",")})`).join(""));

const allOn = { subjects: true, sections: true, questions: true, options: true };

describe("mulberry32", () => {
  it.each([
    [1, [0.6270739405881613, 0.002735721180215478, 0.5274470399599522]],
    // Seeds are taken modulo 2^32.
    [2 ** 32 + 1, [0.6270739405881613]],
  ])("seed %d draws the reference sequence", (seed, expected) => {
    const draw = mulberry32(seed);
    expect(expected.map(() => draw())).toEqual(expected);
  });

  it("swaps from the end with floor(draw × (i + 1))", () => {
    // Seed 1 draws 0.627… then 0.0027…: i = 2 swaps with 1, then i = 1 swaps with 0.
    expect(shuffleList(["a", "b", "c"], mulberry32(1))).toEqual(["c", "a", "b"]);
  });

  it("draws nothing for lists shorter than 2", () => {
    let draws = 0;
    const counting = () => (draws++, 0.5);
    expect(shuffleList([], counting)).toEqual([]);
    expect(shuffleList(["x"], counting)).toEqual(["x"]);
    expect(draws).toBe(0);
  });
});

describe("shufflePaper", () => {
  it("gives the same order for the same seed, and a fixed order per seed", () => {
    const a = shufflePaper(paper, { ...allOn, seed: 42 });
    const b = shufflePaper(structuredClone(paper), { ...allOn, seed: 42 });
    expect(a).toEqual(b);
    expect(order(a)).toMatchInlineSnapshot(`
      [
        "p3:s4(q7)",
        "p1:s1(q4,q2,q1,q3)s2()",
        "p2:s3(q6,q5)",
      ]
    `);
  });

  it("shuffles options from their own generator (seed + 1): a fixed option order for a known seed", () => {
    const options = shufflePaper(paper, { ...allOn, seed: 42 }).flatMap((s) =>
      s.sections.flatMap((c) => c.questions.map((x) => `${x.id}:${(x.options ?? []).join("")}`)),
    );
    expect(options).toMatchInlineSnapshot(`
      [
        "q7:12All of the above",
        "q4:cbad",
        "q2:cbda",
        "q1:cbda",
        "q3:cbda",
        "q6:TrueFalse",
        "q5:bcad",
      ]
    `);
  });

  it("keeps the question order when option shuffling is switched off", () => {
    for (const seed of [1, 7, 123456789]) {
      const withOptions = shufflePaper(paper, { ...allOn, seed });
      const without = shufflePaper(paper, { ...allOn, options: false, seed });
      expect(order(without)).toEqual(order(withOptions));
    }
  });

  it("only reorders: every element is kept unchanged", () => {
    const shuffled = shufflePaper(paper, { ...allOn, seed: 99 });
    const ids = (p: QuestionPaper) => p.flatMap((s) => s.sections.flatMap((c) => c.questions.map((x) => x.id))).sort();
    expect(ids(shuffled)).toEqual(ids(paper));
    for (const question of shuffled.flatMap((s) => s.sections.flatMap((c) => c.questions))) {
      const original = paper.flatMap((s) => s.sections.flatMap((c) => c.questions)).find((x) => x.id === question.id);
      expect([...(question.options ?? [])].sort()).toEqual([...(original?.options ?? [])].sort());
    }
  });

  it("leaves everything in place with every shuffle off", () => {
    const none = { subjects: false, sections: false, questions: false, options: false, seed: 5 };
    expect(shufflePaper(paper, none)).toEqual(paper);
  });
});

describe("option shuffle exemption", () => {
  it.each([
    ["two options", q("x", ["yes", "no"]), true],
    ["true/false", q("x", ["True", "False", "Maybe"], "TRUE_FALSE"), true],
    ["All of the above", q("x", ["a", "b", "All of the above"]), true],
    ["none of these, in markup", q("x", ["a", "b", "<b>None</b> of these"]), true],
    ["an option that is only 'both'", q("x", ["a", "b", "  Both "]), true],
    ["neither … of them", q("x", ["a", "b", "neither of them"]), true],
    ["ordinary options", q("x", ["allow", "aboveground", "c"]), false],
    ["'all' without a later 'above'", q("x", ["all sides", "b", "c"]), false],
  ])("%s", (_name, question, exempt) => expect(isExemptFromOptionShuffle(question)).toBe(exempt));

  it("keeps an exempt question's options in their written order", () => {
    for (const seed of [1, 2, 3, 4, 5]) {
      const shuffled = shufflePaper(paper, { ...allOn, seed });
      const q7 = shuffled.flatMap((s) => s.sections.flatMap((c) => c.questions)).find((x) => x.id === "q7");
      const q6 = shuffled.flatMap((s) => s.sections.flatMap((c) => c.questions)).find((x) => x.id === "q6");
      expect(q7?.options).toEqual(["1", "2", "All of the above"]);
      expect(q6?.options).toEqual(["True", "False"]);
    }
  });
});
