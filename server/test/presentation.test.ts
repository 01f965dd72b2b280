import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { mulberry32, presentationOrder, shuffleFlags, shuffleList } from "../src/domain/grading/presentation.js";

// The same reference figures the client's shuffle is pinned to: both must give one order per seed.
describe("replaying the client's shuffle", () => {
  it("draws the reference sequence, seeds taken modulo 2^32", () => {
    for (const [seed, expected] of [
      [1, [0.6270739405881613, 0.002735721180215478, 0.5274470399599522]],
      [2 ** 32 + 1, [0.6270739405881613]],
    ] as const) {
      const draw = mulberry32(seed);
      assert.deepEqual(expected.map(() => draw()), expected);
    }
    assert.deepEqual(shuffleList(["a", "b", "c"], mulberry32(1)), ["c", "a", "b"]);
  });

  const q = (id: string) => ({ id });
  const paper = [
    { id: "p1", sections: [{ id: "s1", questions: [q("q1"), q("q2"), q("q3"), q("q4")] }, { id: "s2", questions: [] }] },
    { id: "p2", sections: [{ id: "s3", questions: [q("q5"), q("q6")] }] },
    { id: "p3", sections: [{ id: "s4", questions: [q("q7")] }] },
  ];
  const order = (p: typeof paper) => p.map((s) => `${s.id}:` + s.sections.map((c) => `${c.id}(${c.questions.map((x) => x.id).join(",")})`).join(""));

  it("orders the paper as the client does for the same seed", () => {
    const all = { subjects: true, sections: true, questions: true };
    assert.deepEqual(order(presentationOrder(paper, 42, all)), ["p3:s4(q7)", "p1:s1(q4,q2,q1,q3)s2()", "p2:s3(q6,q5)"]);
    assert.deepEqual(order(presentationOrder(paper, 42, { subjects: false, sections: false, questions: false })), order(paper));
  });

  it("takes the paper's flag first, then the exam's, and shuffles unless told false", () => {
    const cases: [Parameters<typeof shuffleFlags>, ReturnType<typeof shuffleFlags>][] = [
      [[{}, null], { subjects: true, sections: true, questions: true }],
      [[{ behavior: { randomizePerStudent: false, shuffleQuestions: false } }, null], { subjects: false, sections: false, questions: false }],
      [[{ behavior: { randomizePerStudent: false } }, { randomization: { shuffleSubjects: true, shuffleSections: null } }], { subjects: true, sections: false, questions: true }],
      [[{ behavior: { shuffleQuestions: true } }, { randomization: { shuffleQuestions: false } }], { subjects: true, sections: true, questions: false }],
    ];
    for (const [args, expected] of cases) assert.deepEqual(shuffleFlags(...args), expected, JSON.stringify(args));
  });
});
