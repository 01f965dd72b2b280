import { afterEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { BEGIN, EXISTING, QUESTIONS, START, SUBMIT, codeOf, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, baseSettings, smallSchool, type SchoolOptions } from "./fixtures/school.js";
import { ManualClock } from "../src/clock.js";

const NOW = new ManualClock().now();
const MIN = 60_000;
let server: TestServer | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

async function startAs(options: SchoolOptions, studentId = "IN-1", input: Record<string, unknown> = {}) {
  server = await startServer({ seed: smallSchool(options) });
  const { token, id } = await server.login(studentId, PASSWORD);
  const answer = await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id, ...input } }, token);
  return { answer, token, id };
}

describe("startExamSession enforces the school's access rules", () => {
  const access = (patch: object) => baseSettings({ access: { maxAttempts: 1, allowedClasses: [], allowedStudents: [], excludedStudents: [], ...patch } });
  const refusals: { name: string; options: SchoolOptions; student?: string; input?: Record<string, unknown>; message: RegExp }[] = [
    { name: "class not allowed", options: { settings: access({ allowedClasses: [{ id: IDS.classIn }] }) }, student: "OUT-1", message: /^This exam is not for your class\.$/ },
    { name: "excluded student", options: { settings: access({ excludedStudents: [{ id: IDS.student }] }) }, message: /removed you from the list/ },
    { name: "not on the student list", options: { settings: access({ allowedStudents: [{ id: IDS.outsider }] }) }, message: /not on the list of students/ },
    { name: "approval missing", options: { settings: access({ requireApproval: true }) }, message: /not yet approved/ },
    { name: "fees owed", options: { settings: access({ restrictIfFeesOwed: true }), student: { feesOwed: true } }, message: /fees are outstanding/ },
    { name: "paper not open yet", options: { type: { opensAt: NOW + 10 * MIN } }, message: /^This paper opens at / },
    { name: "paper closed", options: { type: { closesAt: NOW - MIN } }, message: /^This paper has closed\.$/ },
    {
      name: "late entry past the grace period",
      options: { settings: baseSettings({ timing: { lateEntryAllowed: false, lateEntryGracePeriod: 30, minBriefingWaitSecs: 0 } }), type: { opensAt: NOW - 31 * MIN } },
      message: /^Late entry to this paper is not allowed\.$/,
    },
    { name: "access withdrawn by an override", options: { override: { allowAccess: false } }, message: /access to this paper has been withdrawn/ },
    { name: "another student's id", options: {}, input: { student: IDS.outsider }, message: /your own exam session/ },
    { name: "another school's id", options: {}, input: { school: "school-elsewhere" }, message: /not for your school/ },
  ];
  for (const c of refusals) {
    it(`refuses: ${c.name}`, async () => {
      const { answer } = await startAs(c.options, c.student, c.input);
      assert.equal(codeOf(answer), "FORBIDDEN");
      assert.match(answer.errors![0].message, c.message);
      assert.equal(answer.data, null);
    });
  }

  const admissions: { name: string; options: SchoolOptions }[] = [
    { name: "approved student", options: { settings: access({ requireApproval: true }), approve: true } },
    { name: "late start inside the grace period", options: { settings: baseSettings({ timing: { lateEntryAllowed: false, lateEntryGracePeriod: 30 } }), type: { opensAt: NOW - 29 * MIN } } },
    { name: "an override's grant lifts the class list", options: { settings: access({ allowedClasses: [{ id: IDS.classOut }] }), override: { allowAccess: true } } },
  ];
  for (const c of admissions) {
    it(`admits: ${c.name}`, async () => {
      const { answer } = await startAs(c.options);
      assert.equal(answer.errors, undefined);
      assert.equal(answer.data!.startExamSession.status, "NOT_STARTED");
    });
  }

  it("answers NOT_FOUND for an exam or paper that does not exist", async () => {
    for (const input of [{ exam: "no-exam" }, { examType: "no-type" }]) {
      const { answer } = await startAs({}, "IN-1", input);
      assert.equal(codeOf(answer), "NOT_FOUND");
      await server!.close();
      server = undefined;
    }
  });
});

describe("attempts and time figures", () => {
  async function sitOnce(token: string, id: string) {
    const started = (await server!.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    await server!.gql(BEGIN, { input: { sessionId: started.sessionId } }, token);
    const handed = await server!.gql(SUBMIT, { input: { sessionId: started.sessionId, student: id, responses: [] } }, token);
    assert.equal(handed.errors, undefined);
    return started;
  }

  it("gives a new session with a new seed per attempt and refuses past the limit", async () => {
    server = await startServer({ seed: smallSchool({ settings: baseSettings({ access: { maxAttempts: 2 } }) }) });
    const { token, id } = await server.login("IN-1", PASSWORD);
    const first = await sitOnce(token, id);
    const second = await sitOnce(token, id);
    assert.equal(second.attemptNumber, 2);
    assert.notEqual(second.sessionId, first.sessionId);
    const third = await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token);
    assert.equal(codeOf(third), "FORBIDDEN");
    assert.equal(third.errors![0].message, "You have already used all 2 attempts at this paper.");
  });

  it("lets an override's attempt limit replace the exam's", async () => {
    server = await startServer({ seed: smallSchool({ settings: baseSettings({ access: { maxAttempts: 3 } }), override: { attemptLimit: 1 } }) });
    const { token, id } = await server.login("IN-1", PASSWORD);
    await sitOnce(token, id);
    const existing = (await server.gql(EXISTING, { examType: IDS.type, student: id }, token)).data!.existingSession;
    assert.deepEqual(existing.override, { extraTime: null, attemptLimit: 1, allowAccess: null });
    const again = await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token);
    assert.equal(again.errors![0].message, "You have already used your only attempt at this paper.");
  });

  it("reports seconds until a fixed-duration paper closes, and an override's extra time", async () => {
    const { answer } = await startAs({
      settings: baseSettings({ timing: { durationMode: "FIXED", minBriefingWaitSecs: 0 } }),
      type: { closesAt: NOW + 1800_000 },
      override: { extraTime: 300 },
    });
    const session = answer.data!.startExamSession;
    assert.equal(session.closesInSecs, 1800);
    assert.equal(session.extraTimeSecs, 300);
    server!.clock.advance(1000);
    const begun = (await server!.gql(BEGIN, { input: { sessionId: session.sessionId } }, (await server!.login("IN-1", PASSWORD)).token)).data!.beginExamSession;
    assert.equal(begun.closesInSecs, 800);
  });

  it("clamps the briefing wait to 30 minutes and waits 60 seconds when none is set", async () => {
    for (const [timing, expected] of [[{ minBriefingWaitSecs: 99999 }, 1800], [{}, 60]] as const) {
      const { answer } = await startAs({ settings: baseSettings({ timing }) });
      assert.equal(answer.data!.startExamSession.briefingWaitRemainingSecs, expected);
      await server!.close();
      server = undefined;
    }
  });
});

describe("examQuestions", () => {
  it("hands out papers only after the session is started, in the paper's order", async () => {
    server = await startServer({ seed: smallSchool() });
    const { token, id } = await server.login("IN-1", PASSWORD);
    const before = await server.gql(QUESTIONS, { input: { questions: [IDS.paper] } }, token);
    assert.equal(codeOf(before), "FORBIDDEN");
    const unknown = await server.gql(QUESTIONS, { input: { questions: ["no-paper"] } }, token);
    assert.equal(codeOf(unknown), "NOT_FOUND");
    const tooMany = await server.gql(QUESTIONS, { input: { questions: Array.from({ length: 101 }, (_, i) => `p-${i}`) } }, token);
    assert.equal(codeOf(tooMany), "BAD_USER_INPUT");
    await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token);
    const paper = (await server.gql(QUESTIONS, { input: { questions: [IDS.paper] } }, token)).data!.examQuestions;
    assert.deepEqual(
      paper[0].sections.map((s: { id: string; questions: { id: string }[] }) => [s.id, s.questions.map((q) => q.id)]),
      [["sec-a", ["q1", "q2"]], ["sec-b", ["q3"]], ["sec-c", ["e1", "e2", "e3"]]],
    );
    assert.equal(paper[0].totalQuestions, 6);
    assert.deepEqual(paper[0].sections[0].questions[0].options, ["1", "2", "3"]);
    assert.equal(paper[0].sections[2].questions[0].compulsory, false);
    // The answer key has no field in the schema; check no stored answer leaks through any text either.
    assert.ok(!JSON.stringify(paper).includes("<p>two</p>"));
  });
});
