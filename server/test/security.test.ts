import { afterEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Socket } from "socket.io-client";
import {
  ADMIN_TOKEN,
  BEGIN,
  EXISTING,
  QUESTIONS,
  SAVE,
  START,
  SUBMIT,
  VIOLATION,
  codeOf,
  collect,
  joinRoom,
  startServer,
  type GraphQLAnswer,
  type TestServer,
} from "./harness.js";
import { CODES, IDS, PASSWORD, baseSettings, sampleAnswers, smallSchool } from "./fixtures/school.js";

let server: TestServer | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 150));
const EXAM = `query exam($input: ExamInfoQueryInput!) {
  exam(input: $input) { id types { id questions { id paper subject { id } totalQuestions } }
    settings { access { allowedClasses { id } allowedStudents { id } excludedStudents { id } } } }
}`;
const LOGIN_EXAM = `mutation($s: String!, $p: String!) { studentLogin(studentId: $s, password: $p) { token student { school { activeExam { id } } } } }`;
const REDEEM = `mutation redeemExamCode($input: RedeemExamCodeInput!) { redeemExamCode(input: $input) { token student { id } } }`;
const RESULT = `query myExamResult($sessionId: ID!) { myExamResult(sessionId: $sessionId) { sessionId } }`;
const FLAG = `mutation flagQuestion($input: FlagQuestionInput!) { flagQuestion(input: $input) { success } }`;

/** "ok", "null" or the error code of an answer: one cell of the table below. */
const outcome = (answer: GraphQLAnswer, field: string) =>
  answer.errors ? String(codeOf(answer) ?? answer.errors[0].message) : answer.data?.[field] == null ? "null" : "ok";

describe("who may read and do what", () => {
  it("holds for every operation and the live room, by role", async () => {
    // The paper is for one class; one student of that class is excluded.
    server = await startServer({
      seed: smallSchool({ settings: baseSettings({ access: { maxAttempts: 1, allowedClasses: [{ id: IDS.classIn }], allowedStudents: [], excludedStudents: [{ id: IDS.excluded }] } }) }),
    });
    const s = server;
    const owner = await s.login("IN-1", PASSWORD);
    const started = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: owner.id } }, owner.token)).data!.startExamSession;
    const sessionId: string = started.sessionId;
    await s.gql(BEGIN, { input: { sessionId } }, owner.token);
    const candidate = (await s.gql(REDEEM, { input: { code: CODES.otherPaper, firstName: "Walk", lastName: "Up", isResuming: false } })).data!.redeemExamCode;
    const roles: Record<string, { token?: string; id: string }> = {
      student: owner,
      otherClass: await s.login("OUT-1", PASSWORD),
      excluded: await s.login("EX-1", PASSWORD),
      candidate: { token: candidate.token, id: candidate.student.id },
      signedOut: { token: undefined, id: "nobody" },
      invigilator: { token: ADMIN_TOKEN, id: "invigilator" },
    };

    // Each is done by every role against the owner's paper and session.
    const operations: Record<string, (token: string | undefined) => Promise<string>> = {
      exam: async (t) => outcome(await s.gql(EXAM, { input: { id: IDS.exam } }, t), "exam"),
      examQuestions: async (t) => outcome(await s.gql(QUESTIONS, { input: { questions: [IDS.paper] } }, t), "examQuestions"),
      existingSession: async (t) => outcome(await s.gql(EXISTING, { examType: IDS.type, student: owner.id }, t), "existingSession"),
      startExamSession: async (t) => outcome(await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: owner.id } }, t), "startExamSession"),
      beginExamSession: async (t) => outcome(await s.gql(BEGIN, { input: { sessionId } }, t), "beginExamSession"),
      saveExamSession: async (t) => outcome(await s.gql(SAVE, { input: { sessionId, responses: sampleAnswers() } }, t), "saveExamSession"),
      reportViolation: async (t) => outcome(await s.gql(VIOLATION, { input: { sessionId, type: "tab_switch" } }, t), "reportViolation"),
      flagQuestion: async (t) => outcome(await s.gql(FLAG, { input: { subQuestionId: "q1", comment: "x", context: "EXAM", sessionId } }, t), "flagQuestion"),
      submitResponse: async (t) =>
        outcome(await s.gql(SUBMIT, { input: { sessionId, student: owner.id, responses: [{ question: IDS.paper, answers: [sampleAnswers()] }] } }, t), "submitResponse"),
      myExamResult: async (t) => outcome(await s.gql(RESULT, { sessionId }, t), "myExamResult"),
    };
    const table: Record<string, Record<string, string>> = {};
    for (const [role, { token }] of Object.entries(roles)) {
      if (role === "student") continue; // the owner goes last: a hand-in changes what the others would meet
      table[role] = {};
      for (const [name, run] of Object.entries(operations)) table[role][name] = await run(token);
    }
    table.student = {};
    for (const [name, run] of Object.entries(operations)) table.student[name] = await run(owner.token);

    const refusedTo = (code: string, own: Record<string, string> = {}) =>
      Object.fromEntries(Object.keys(operations).map((name) => [name, own[name] ?? code]));
    const others = { exam: "ok", existingSession: "FORBIDDEN", startExamSession: "FORBIDDEN", examQuestions: "FORBIDDEN", submitResponse: "FORBIDDEN", myExamResult: "null" };
    assert.deepEqual(table, {
      otherClass: refusedTo("NOT_FOUND", others),
      excluded: refusedTo("NOT_FOUND", others),
      candidate: refusedTo("NOT_FOUND", others),
      signedOut: refusedTo("UNAUTHENTICATED"),
      invigilator: refusedTo("UNAUTHENTICATED"),
      student: refusedTo("ok"),
    });

    // What each is shown of the exam: no question text, no one else's entry on a list.
    const shown = async (token?: string) => (await s.gql(EXAM, { input: { id: IDS.exam } }, token)).data!.exam;
    const access = (e: { settings: { access: unknown } }) => e.settings.access;
    assert.deepEqual(access(await shown(roles.student.token)), { allowedClasses: [{ id: IDS.classIn }], allowedStudents: [], excludedStudents: [] });
    assert.deepEqual(access(await shown(roles.otherClass.token)), { allowedClasses: [{ id: "(others)" }], allowedStudents: [], excludedStudents: [] });
    assert.deepEqual(access(await shown(roles.excluded.token)), { allowedClasses: [{ id: IDS.classIn }], allowedStudents: [], excludedStudents: [{ id: IDS.excluded }] });
    assert.deepEqual((await shown(roles.student.token)).types.map((t: { id: string }) => t.id), [IDS.type, IDS.otherType]);
    assert.deepEqual((await shown(roles.candidate.token)).types.map((t: { id: string }) => t.id), [IDS.otherType], "a candidate sees the paper of their code only");
    assert.deepEqual((await shown(roles.student.token)).types[0].questions, [{ id: IDS.paper, paper: "objective", subject: { id: "subj-1" }, totalQuestions: 6 }]);
    const withText = await s.gql(`query { exam(input: { id: "${IDS.exam}" }) { types { questions { sections { questions { question } } } } } }`, {}, owner.token);
    assert.match(withText.errors![0].message, /Cannot query field "sections"/);
    const signIn = await s.gql(LOGIN_EXAM, { s: "IN-1", p: PASSWORD });
    assert.deepEqual(signIn.data!.studentLogin.student.school.activeExam, { id: IDS.exam });

  });

  it("admits to a paper's live room only its session holders and invigilators, and sends a student only their own rows", async () => {
    server = await startServer({ seed: smallSchool() });
    const s = server;
    const sitting = async (studentId: string) => {
      const who = await s.login(studentId, PASSWORD);
      const { sessionId } = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: who.id } }, who.token)).data!.startExamSession;
      await s.gql(BEGIN, { input: { sessionId } }, who.token);
      return { ...who, sessionId };
    };
    const first = await sitting("IN-1");
    const second = await sitting("OUT-1");
    const candidate = (await s.gql(REDEEM, { input: { code: CODES.otherPaper, firstName: "Walk", lastName: "Up", isResuming: false } })).data!.redeemExamCode.token;
    const tokens: Record<string, string | undefined> = {
      first: first.token,
      second: second.token,
      noSession: (await s.login("EX-1", PASSWORD)).token,
      candidate,
      signedOut: undefined,
      forged: "not-a-token",
      invigilator: ADMIN_TOKEN,
    };
    const sockets: Record<string, Socket> = {};
    const joined: Record<string, boolean> = {};
    for (const [role, token] of Object.entries(tokens)) {
      sockets[role] = await s.socket({ token });
      joined[role] = (await joinRoom(sockets[role], IDS.type)).ok;
    }
    assert.deepEqual(joined, { first: true, second: true, noSession: false, candidate: false, signedOut: false, forged: false, invigilator: true });
    // A socket opened before the sign-in names the token when it joins.
    const late = await s.socket();
    const lateJoin = await new Promise<{ ok: boolean }>((resolve) => late.emit("joinExamRoom", { examTypeId: IDS.type, token: first.token }, resolve));
    assert.equal(lateJoin.ok, true);

    const seen = Object.fromEntries(Object.entries(sockets).map(([role, socket]) => [role, collect(socket, "studentExamSession")]));
    await s.gql(SAVE, { input: { sessionId: first.sessionId, responses: sampleAnswers() } }, first.token);
    await s.gql(SAVE, { input: { sessionId: second.sessionId, responses: [] } }, second.token);
    await settle();
    const rows = (role: string) => seen[role].map((m: { session: { id: string } }) => m.session.id);
    assert.deepEqual(
      Object.fromEntries(Object.keys(tokens).map((role) => [role, rows(role)])),
      { first: [first.sessionId], second: [second.sessionId], noSession: [], candidate: [], signedOut: [], forged: [], invigilator: [first.sessionId, second.sessionId] },
    );
    assert.equal(seen.invigilator[1].stats.active, 2);
    assert.equal(seen.first[0].stats, undefined, "paper statistics go to invigilators only");
  });
});
