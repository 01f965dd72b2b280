import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { BEGIN, EXISTING, QUESTIONS, SAVE, START, SUBMIT, codeOf, startServer, type TestServer } from "./harness.js";
import { DEMO_IDS } from "../src/seed/demo.js";

const EXAM = `query exam($input: ExamInfoQueryInput!) {
  exam(input: $input) { id name examCategory settings { access { maxAttempts } timing { minBriefingWaitSecs } }
    types { id type timeAllowed questions { id subject { id } totalQuestions } settings { navigation { allowBackNavigation } } } }
}`;
const RESULTS = `query MyExamResults { myExamResults { sessionId examName paperName submittedAt released releasesOn percentage } }`;
const RESULT = `query MyExamResult($sessionId: ID!) {
  myExamResult(sessionId: $sessionId) { sessionId released showScore showCorrectAnswers grades { percentage totalPoints } review { id studentAnswer correctAnswer pending } }
}`;

describe("one exam from sign-in to results, on the demo school", () => {
  let server: TestServer;
  let token: string;
  let studentId: string;
  before(async () => {
    server = await startServer();
    ({ token, id: studentId } = await server.login("CRA/2026/001"));
  });
  after(() => server.close());

  it("runs the whole road and keeps the session's seed, answers and position", async () => {
    const exam = await server.gql(EXAM, { input: { id: DEMO_IDS.exam, studentClass: 1, queryType: "cbt" } }, token);
    assert.equal(exam.errors, undefined);
    assert.deepEqual(exam.data!.exam.types.map((t: { id: string }) => t.id), [DEMO_IDS.paper1, DEMO_IDS.paper2]);
    const questionIds = ["paper-maths-1", "paper-english-1"];

    const none = await server.gql(EXISTING, { examType: DEMO_IDS.paper1, student: studentId }, token);
    assert.equal(none.data!.existingSession, null);

    const input = { exam: DEMO_IDS.exam, examType: DEMO_IDS.paper1, student: studentId, school: DEMO_IDS.school };
    const started = (await server.gql(START, { input }, token)).data!.startExamSession;
    assert.equal(started.status, "NOT_STARTED");
    assert.equal(started.attemptNumber, 1);
    assert.equal(started.timeAllowedSecs, 5400);
    assert.equal(started.minBriefingWaitSecs, 15);
    assert.equal(started.briefingWaitRemainingSecs, 15);
    assert.equal(started.closesInSecs, null);
    assert.deepEqual(started.responses, []);

    const paper = (await server.gql(QUESTIONS, { input: { questions: questionIds } }, token)).data!.examQuestions;
    assert.deepEqual(paper.map((p: { id: string }) => p.id), questionIds);
    const maths = paper[0];
    assert.equal(maths.totalQuestions, 6);
    assert.match(maths.sections[0].questions[0].question, /data-latex="x\^2 - 5x \+ 6 = 0"/);

    // The briefing wait runs on the server's clock.
    const early = await server.gql(BEGIN, { input: { sessionId: started.sessionId } }, token);
    assert.equal(codeOf(early), "FORBIDDEN");
    assert.equal(early.errors![0].extensions!.reason, "BRIEFING_WAIT");
    assert.equal(early.errors![0].extensions!.waitSecs, 15);
    server.clock.advance(10);
    const stillEarly = await server.gql(BEGIN, { input: { sessionId: started.sessionId } }, token);
    assert.equal(stillEarly.errors![0].extensions!.waitSecs, 5);
    server.clock.advance(5);
    const begun = (await server.gql(BEGIN, { input: { sessionId: started.sessionId } }, token)).data!.beginExamSession;
    assert.equal(begun.status, "ACTIVE");

    const responses = [
      { subjectId: "paper-maths-1", sectionId: "section-maths-a", id: "q-maths-3", answer: "10 cm" },
      { subjectId: "paper-maths-1", sectionId: "section-maths-a", id: "q-maths-4", answer: "All of the above" },
      { subjectId: "paper-maths-1", sectionId: "section-maths-a", id: "q-maths-1", answer: null },
      { subjectId: "paper-english-1", sectionId: "section-english-comprehension", id: "q-english-1", answer: "At noon" },
    ];
    // Two minutes pass on the server's clock as on the client's.
    server.clock.advance(120);
    const saved = await server.gql(
      SAVE,
      { input: { sessionId: started.sessionId, responses, timeUsedSecs: 120, questionsAnswered: 3, totalQuestions: 10, lastTarget: { subject: 0, section: 0, question: 3 } } },
      token,
    );
    assert.deepEqual(saved.data, { saveExamSession: { id: started.sessionId } });

    // Coming back through the dashboard and briefing gives the same session, order and answers.
    const resumed = (await server.gql(START, { input }, token)).data!.startExamSession;
    assert.equal(resumed.sessionId, started.sessionId);
    assert.equal(resumed.shuffleSeed, started.shuffleSeed);
    assert.equal(resumed.status, "ACTIVE");
    assert.equal(resumed.briefingWaitRemainingSecs, 0);
    assert.equal(resumed.timeUsedSecs, 120);
    assert.deepEqual(resumed.responses, responses);
    assert.deepEqual(resumed.lastTarget, { subject: 0, section: 0, question: 3 });

    // The resumed client counts from 0 again; the server adds what it had.
    server.clock.advance(30);
    await server.gql(SAVE, { input: { sessionId: started.sessionId, responses, timeUsedSecs: 30 } }, token);
    const afterResume = (await server.gql(EXISTING, { examType: DEMO_IDS.paper1, student: studentId }, token)).data!.existingSession;
    assert.equal(afterResume.timeUsedSecs, 150);

    const submitted = await server.gql(
      SUBMIT,
      {
        input: {
          sessionId: started.sessionId,
          student: studentId,
          cass: "cass-exam",
          term: "term-first-2026",
          timeTaken: 60,
          responses: [
            { question: "paper-maths-1", answers: [responses.slice(0, 3), []] },
            { question: "paper-english-1", answers: [[responses[3]], []] },
          ],
        },
      },
      token,
    );
    assert.equal(submitted.errors, undefined);
    const result = submitted.data!.submitResponse;
    assert.equal(result.timeTaken, 180);
    // Maths: 2 + 2 of 16 marks (q-maths-6 is an unanswered essay worth 6); English: 0 of 4.
    assert.deepEqual(
      result.grades.map((g: { subject: { name: string }; percentage: number; totalPoints: number; totalQuestions: number; attempts: number }) => [g.subject.name, g.percentage, g.totalPoints, g.totalQuestions, g.attempts]),
      [["Mathematics", 25, 16, 6, 1], ["English Language", 0, 4, 4, 1]],
    );
    const q3 = result.review.find((r: { id: string }) => r.id === "q-maths-3");
    assert.deepEqual(
      { answered: q3.answered, isCorrect: q3.isCorrect, score: q3.score, maxScore: q3.maxScore, correct: q3.correctAnswer, pending: q3.pending },
      { answered: true, isCorrect: true, score: 2, maxScore: 2, correct: "10 cm", pending: false },
    );

    // A handed-in session takes no more saves and no second hand-in.
    assert.equal(codeOf(await server.gql(SAVE, { input: { sessionId: started.sessionId, responses } }, token)), "CONFLICT");
    const again = await server.gql(SUBMIT, { input: { sessionId: started.sessionId, student: studentId, responses: [] } }, token);
    assert.equal(codeOf(again), "CONFLICT");

    const after = (await server.gql(EXISTING, { examType: DEMO_IDS.paper1, student: studentId }, token)).data!.existingSession;
    assert.equal(after.status, "SUBMITTED");

    // The results history lists it first, next to the seeded earlier papers.
    const list = (await server.gql(RESULTS, {}, token)).data!.myExamResults;
    assert.deepEqual(
      list.map((r: { sessionId: string; released: boolean; percentage: number | null }) => [r.sessionId, r.released, r.percentage]),
      [
        [started.sessionId, true, 20],
        ["session-history-mock", false, null],
        ["session-history-ca2", false, null],
        ["session-history-quiz", true, null],
        ["session-history-midterm", true, 50],
      ],
    );
    assert.ok(list[1].releasesOn, "a scheduled release names its date");
    assert.equal(list[2].releasesOn, null, "a release the school has not scheduled has no date");
    const detail = (await server.gql(RESULT, { sessionId: started.sessionId }, token)).data!.myExamResult;
    assert.equal(detail.grades.length, 2);
    assert.equal(detail.review.length, 10);
    const held = (await server.gql(RESULT, { sessionId: "session-history-mock" }, token)).data!.myExamResult;
    assert.deepEqual(held.grades.map((g: { percentage: number | null }) => g.percentage), [null]);
    assert.deepEqual(held.review, []);
  });

  it("answers another student's result, or an unknown one, with null", async () => {
    const { token: other } = await server.login("CRA/2026/002");
    for (const sessionId of ["session-history-midterm", "no-such-session"]) {
      const answer = await server.gql(RESULT, { sessionId }, other);
      assert.deepEqual(answer.data, { myExamResult: null });
    }
  });
});
