import { describe, expect, it } from "vitest";
import type { ExamMeta, QuestionPaper, Responses } from "../../../records/examRecords";
import { buildSavePayload, buildSubmitInput, saveRetryDelayMs, submitConfirmation } from "./savePayload";

const paper: QuestionPaper = [
  {
    id: "p1",
    sections: [
      { id: "a", questions: [{ id: "q1", question: "", questionType: "MCQ" }, { id: "q2", question: "", questionType: "ESSAY" }] },
      { id: "b", questions: [] },
    ],
  },
];
const responses: Responses = [
  [
    [
      { subjectId: "p1", sectionId: "a", id: "q1", answer: "B" },
      { subjectId: "p1", sectionId: "a", id: "q2", answer: "<p></p>" },
    ],
    [],
  ],
];
const meta: ExamMeta = { name: "x", sessionId: "s1", initialTime: 1800, cass: { id: "c", name: "c" }, term: { id: "t", name: "t" } };

describe("save payload", () => {
  it("carries every entry in screen order, the seconds used and the counts", () => {
    expect(buildSavePayload({ meta, paper, responses, timeLeft: 1500, position: { subject: 0, section: 0, question: 1 } })).toEqual({
      sessionId: "s1",
      responses: responses[0][0],
      timeUsedSecs: 300,
      questionsAnswered: 2,
      totalQuestions: 2,
      lastTarget: { subject: 0, section: 0, question: 1 },
    });
  });

  it.each([
    ["no session", { ...meta, sessionId: null }, responses],
    ["no responses", meta, []],
  ])("is null with %s", (_name, m, r) =>
    expect(buildSavePayload({ meta: m, paper, responses: r, timeLeft: 0, position: { subject: 0, section: 0, question: 0 } })).toBeNull(),
  );

  it("groups the hand-in by subject paper, sections kept", () => {
    expect(buildSubmitInput({ meta, paper, responses, timeLeft: 1200, studentId: "st" })).toEqual({
      responses: [{ question: "p1", answers: responses[0] }],
      cass: "c",
      student: "st",
      term: "t",
      timeTaken: 600,
      sessionId: "s1",
    });
  });
});

describe("retry delays and confirmations", () => {
  it("doubles the save retry from 2 s up to 30 s", () => {
    expect([0, 1, 2, 3, 4, 5, 9].map(saveRetryDelayMs)).toEqual([2000, 4000, 8000, 16000, 30000, 30000, 30000]);
  });

  it.each([
    [3, 9999, "You still have 3 unanswered questions. Submit anyway?"],
    [1, 0, "You still have 1 unanswered question. Submit anyway?"],
    [0, 601, "You still have time left. Would you like to revise before submitting?"],
    [0, 600, null],
  ])("%d owed with %d s left", (owed, left, expected) => expect(submitConfirmation(owed, left)).toBe(expected));
});
