import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { gradePapers, isAnswered } from "../src/domain/grading/grade.js";
import type { FullPaper, QuestionRow } from "../src/domain/exams/store.js";

describe("isAnswered", () => {
  const cases: [string | null, boolean][] = [
    [null, false],
    ["", false],
    ["<p></p>", false],
    ["<p>&nbsp;</p>", false],
    ["<p>&#160; &NBSP;</p>", false],
    ['<p><span data-latex=" "></span></p>', false],
    ['<p><span data-latex="x^2"></span></p>', true],
    ["<p>4</p>", true],
    ["Lagos", true],
  ];
  for (const [answer, expected] of cases) it(`${JSON.stringify(answer)} → ${expected}`, () => assert.equal(isAnswered(answer), expected));
});

const question = (id: string, fields: Partial<QuestionRow> = {}): QuestionRow => ({
  id, section_id: "s", subject_id: "m", question: id, options_json: null, question_type: "MCQ", points: 1, compulsory: 1,
  difficulty: null, image: null, topic: null, video: null, correct_answer: "yes", explanation: null, class_name: null, flagged: 0, ...fields,
});
const paper = (questions: QuestionRow[], electiveAnswerCount: number | null = null): FullPaper => ({
  id: "p", exam_type_id: "t", subject_id: "m", subject_name: "Maths", paper: "one", instructions: null, position: 0,
  sections: [{ id: "s", subject_paper_id: "p", name: "A", instructions: null, passage: null, passage_image: null, type: "MCQ", elective_answer_count: electiveAnswerCount, questions }],
});

describe("gradePapers", () => {
  it("compares option texts ignoring surrounding and repeated white space", () => {
    const { grades } = gradePapers([paper([question("a", { correct_answer: "x =  2" }), question("b")])], new Map([["a", " x = 2 "], ["b", "no"]]));
    assert.deepEqual([grades[0].score, grades[0].totalPoints, grades[0].percentage], [1, 2, 50]);
  });

  it("counts the best marked electives and only as many marks as must be answered", () => {
    const electives = [4, 4, 6].map((points, i) => question(`e${i}`, { question_type: "ESSAY", compulsory: 0, points }));
    const marks = new Map([["e0", { score: 3, feedback: "good" }], ["e1", { score: 1, feedback: null }], ["e2", { score: 5, feedback: null }]]);
    const { grades, review } = gradePapers([paper(electives, 2)], new Map([["e0", "a"], ["e1", "b"], ["e2", "c"]]), marks);
    // Best two scores 5 + 3 of the two largest marks 6 + 4.
    assert.deepEqual([grades[0].score, grades[0].totalPoints, grades[0].totalQuestions, grades[0].percentage], [8, 10, 2, 80]);
    assert.deepEqual(review.map((r) => [r.id, r.score, r.pending, r.feedback]), [["e0", 3, false, "good"], ["e1", 1, false, null], ["e2", 5, false, null]]);
  });

  it("gives a paper without marks 0 percent, not a division by zero", () => {
    assert.equal(gradePapers([paper([])], new Map()).grades[0].percentage, 0);
  });
});
