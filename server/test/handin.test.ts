import { afterEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { BEGIN, EXISTING, SAVE, START, SUBMIT, VIOLATION, codeOf, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, baseSettings, entry, sampleAnswers, smallSchool, type SchoolOptions } from "./fixtures/school.js";
import type { ExamSettings } from "../src/domain/exams/settings.js";

const RESULT = `query myExamResult($sessionId: ID!) {
  myExamResult(sessionId: $sessionId) { showCorrectAnswers grades { percentage } review { id correctAnswer isCorrect } }
}`;

let server: TestServer | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

/** A begun session of the small school with the sample answers saved. */
async function runningSession(options: SchoolOptions = {}) {
  server = await startServer({ seed: smallSchool(options) });
  const { token, id } = await server.login("IN-1", PASSWORD);
  const { sessionId } = (await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
  await server.gql(BEGIN, { input: { sessionId } }, token);
  await server.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 30 } }, token);
  const submit = (responses = sampleAnswers()) =>
    server!.gql(SUBMIT, { input: { sessionId, student: id, timeTaken: 40, responses: [{ question: IDS.paper, answers: [responses.slice(0, 2), responses.slice(2, 3), responses.slice(3)] }] } }, token);
  const status = async () => (await server!.gql(EXISTING, { examType: IDS.type, student: id }, token)).data!.existingSession.status;
  return { token, id, sessionId, submit, status };
}

describe("grading", () => {
  it("marks objective answers, leaves written ones pending and counts the best electives only", async () => {
    const { submit } = await runningSession();
    const result = (await submit()).data!.submitResponse;
    // q1 right (2), q2 wrong; the essay (5) and elective e1 wait for a teacher; two of three electives (4 + 4) count.
    assert.deepEqual(result.grades.map((g: object) => ({ ...g, id: undefined })), [
      { id: undefined, attempts: 1, subject: { name: "Mathematics" }, percentage: 11.76, totalPoints: 17, totalQuestions: 5 },
    ]);
    const byId = Object.fromEntries(result.review.map((r: { id: string }) => [r.id, r]));
    assert.deepEqual(
      ["q1", "q2", "q3", "e1", "e2"].map((id) => [id, byId[id].isCorrect, byId[id].score, byId[id].pending, byId[id].answered]),
      [["q1", true, 2, false, true], ["q2", false, 0, false, true], ["q3", null, null, true, true], ["e1", null, null, true, true], ["e2", false, 0, false, false]],
    );
    // Numbered within each section as the student saw it, sections kept together.
    const numbers = new Map<string, number[]>();
    for (const r of result.review) numbers.set(r.sectionName, [...(numbers.get(r.sectionName) ?? []), r.number]);
    assert.deepEqual(Object.fromEntries(numbers), { A: [1, 2], B: [1], C: [1, 2, 3] });
    // 40 s since the session was begun on this computer, which already include the 30 s saved.
    assert.equal(result.timeTaken, 40);
  });

  const grading = (g: NonNullable<ExamSettings["grading"]>) => baseSettings({ grading: g });
  const visibility: { name: string; settings: ExamSettings; percentage: number | null; q1: Record<string, unknown> | null }[] = [
    {
      name: "everything shown",
      settings: grading({ releaseMode: "IMMEDIATE" }),
      percentage: 11.76,
      q1: { studentAnswer: "2", correctAnswer: "2", explanation: "<p>two</p>", isCorrect: true, score: 2, maxScore: 2 },
    },
    {
      name: "scores hidden",
      settings: grading({ releaseMode: "IMMEDIATE", showScore: false }),
      percentage: null,
      q1: { studentAnswer: "2", correctAnswer: "2", explanation: "<p>two</p>", isCorrect: true, score: null, maxScore: null },
    },
    {
      name: "correct answers hidden",
      settings: grading({ releaseMode: "AFTER_SUBMISSION", showCorrectAnswers: false }),
      percentage: 11.76,
      q1: { studentAnswer: "2", correctAnswer: null, explanation: null, isCorrect: null, score: 2, maxScore: 2 },
    },
    {
      name: "student answers hidden",
      settings: grading({ releaseMode: "IMMEDIATE", showStudentAnswers: false }),
      percentage: 11.76,
      q1: { studentAnswer: null, correctAnswer: "2", explanation: "<p>two</p>", isCorrect: true, score: 2, maxScore: 2 },
    },
    { name: "scheduled release not reached", settings: grading({ releaseMode: "SCHEDULED" }), percentage: null, q1: null },
  ];
  for (const c of visibility) {
    it(`applies the grading settings: ${c.name}`, async () => {
      const { submit } = await runningSession({ settings: c.settings, releaseAt: Date.UTC(2027, 0, 1) });
      const result = (await submit()).data!.submitResponse;
      assert.equal(result.grades[0].percentage, c.percentage);
      assert.equal(result.grades[0].totalPoints, c.percentage === null ? null : 17);
      const q1 = result.review.find((r: { id: string }) => r.id === "q1") ?? null;
      if (c.q1 === null) assert.deepEqual(result.review, []);
      else
        assert.deepEqual(
          { studentAnswer: q1.studentAnswer, correctAnswer: q1.correctAnswer, explanation: q1.explanation, isCorrect: q1.isCorrect, score: q1.score, maxScore: q1.maxScore },
          c.q1,
        );
    });
  }

  it("releases a scheduled result once its date has passed", async () => {
    const { submit, token, sessionId } = await runningSession({ settings: grading({ releaseMode: "SCHEDULED" }), releaseAt: Date.UTC(2026, 11, 15) });
    await submit();
    const query = `query MyExamResult($sessionId: ID!) { myExamResult(sessionId: $sessionId) { released releasesOn grades { percentage } } }`;
    const held = (await server!.gql(query, { sessionId }, token)).data!.myExamResult;
    assert.deepEqual(held, { released: false, releasesOn: "2026-12-15T00:00:00.000Z", grades: [{ percentage: null }] });
    server!.clock.advance(24 * 3600);
    const out = (await server!.gql(query, { sessionId }, token)).data!.myExamResult;
    assert.deepEqual(out, { released: true, releasesOn: null, grades: [{ percentage: 11.76 }] });
  });
});

describe("violations", () => {
  const security = (autoSubmitOnViolation: boolean) => baseSettings({ security: { maxViolations: 2, autoSubmitOnViolation } });

  it("hands the exam in at the limit when the exam says so, and takes the student's last answers once, within the late window", async () => {
    const { token, sessionId, submit, status } = await runningSession({ settings: security(true) });
    const report = (type: string) => server!.gql(VIOLATION, { input: { sessionId, type } }, token);
    assert.deepEqual((await report("tab_switch")).data!.reportViolation, { violations: 1, autoSubmitted: false });
    assert.deepEqual((await report("copy_paste")).data!.reportViolation, { violations: 2, autoSubmitted: true });
    assert.equal(await status(), "SUBMITTED");
    assert.equal(codeOf(await report("focus_loss")), "CONFLICT");
    assert.equal(codeOf(await server!.gql(SAVE, { input: { sessionId, responses: [] } }, token)), "CONFLICT");

    // Until the student's own hand-in is in, the result holds back the answer key and the outcome per question.
    const held = (await server!.gql(RESULT, { sessionId }, token)).data!.myExamResult;
    assert.deepEqual([held.showCorrectAnswers, held.review], [false, []]);

    // The client's hand-in after a server-side one is graded with its newer answers, once.
    server!.clock.advance(119);
    const newer = sampleAnswers();
    newer[1] = entry("sec-a", "q2", "True");
    const graded = await submit(newer);
    assert.equal(graded.data!.submitResponse.grades[0].percentage, 23.53);
    assert.equal(codeOf(await submit()), "CONFLICT");
    const shown = (await server!.gql(RESULT, { sessionId }, token)).data!.myExamResult;
    assert.equal(shown.review.find((r: { id: string }) => r.id === "q2").correctAnswer, "True");
  });

  it("refuses the student's hand-in once the late window after a server-side end has passed, and releases the review then", async () => {
    const { token, sessionId, submit } = await runningSession({ settings: security(true) });
    for (const type of ["tab_switch", "copy_paste"]) await server!.gql(VIOLATION, { input: { sessionId, type } }, token);
    server!.clock.advance(121);
    const late = await submit();
    assert.equal(codeOf(late), "CONFLICT");
    assert.match(late.errors![0].message, /time for sending your last answers has passed/);
    const result = (await server!.gql(RESULT, { sessionId }, token)).data!.myExamResult;
    assert.equal(result.showCorrectAnswers, true);
    assert.equal(result.review.find((r: { id: string }) => r.id === "q1").correctAnswer, "2");
    // The grade stays the one the server made from the saved answers.
    assert.equal(result.grades[0].percentage, 11.76);
  });

  it("flags the exam for review at the limit otherwise", async () => {
    const { token, sessionId, submit, status } = await runningSession({ settings: security(false) });
    await server!.gql(VIOLATION, { input: { sessionId, type: "exited_fullscreen" } }, token);
    const second = await server!.gql(VIOLATION, { input: { sessionId, type: "exited_fullscreen" } }, token);
    assert.deepEqual(second.data!.reportViolation, { violations: 2, autoSubmitted: false });
    assert.equal(await status(), "FLAGGED");
    assert.equal((await submit()).errors, undefined);
    assert.equal(await status(), "FLAGGED");
  });

  it("refuses a violation type outside the four", async () => {
    const { token, sessionId } = await runningSession();
    const answer = await server!.gql(VIOLATION, { input: { sessionId, type: "screenshot" } }, token);
    assert.match(answer.errors![0].message, /Variable "\$input" got invalid value "screenshot"/);
  });
});

describe("hand-in refusals", () => {
  it("refuses a session that has not begun, another student's hand-in and an unknown paper", async () => {
    server = await startServer({ seed: smallSchool() });
    const { token, id } = await server.login("IN-1", PASSWORD);
    const { sessionId } = (await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    const submit = (input: object) => server!.gql(SUBMIT, { input: { sessionId, student: id, responses: [], ...input } }, token);
    assert.equal(codeOf(await submit({})), "CONFLICT");
    await server.gql(BEGIN, { input: { sessionId } }, token);
    assert.equal(codeOf(await submit({ student: IDS.outsider })), "FORBIDDEN");
    assert.equal(codeOf(await submit({ responses: [{ question: "paper-x", answers: [] }] })), "BAD_USER_INPUT");
    assert.equal(codeOf(await submit({ cass: "cass-other" })), "BAD_USER_INPUT");
    assert.equal((await submit({ cass: "cass-1", term: "term-1" })).errors, undefined);
  });
});
