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
import { createApp } from "../src/app.js";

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

describe("the server's own clock", () => {
  it("takes saves only from an ACTIVE session, counts pauses out, and hands in once the time and its grace are over", async () => {
    server = await startServer({ seed: smallSchool({ type: { timeAllowed: 600 } }) });
    const s = server;
    const { token, id } = await s.login("IN-1", PASSWORD);
    const { sessionId } = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    const save = async () => {
      const answer = await s.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 0 } }, token);
      return answer.errors ? `${codeOf(answer)}: ${answer.errors[0].message}` : "saved";
    };
    const status = async () => (await s.gql(EXISTING, { examType: IDS.type, student: id }, token)).data!.existingSession.status;

    assert.match(await save(), /^CONFLICT: This exam has not begun yet/);
    await s.gql(BEGIN, { input: { sessionId } }, token);
    assert.equal(await save(), "saved");
    assert.equal((await s.invigilate("POST", `sessions/${sessionId}/pause`)).status, 200);
    assert.match(await save(), /^CONFLICT: Your invigilator has paused this exam/);
    s.clock.advance(3000); // a long pause: none of it counts against the 600 s
    assert.equal((await s.invigilate("POST", `sessions/${sessionId}/resume`)).status, 200);
    assert.equal(await save(), "saved");
    s.clock.advance(600 + 60 - 1); // the allowed time and the grace, less a second
    assert.equal(await save(), "saved");
    s.clock.advance(2);
    assert.match(await save(), /^CONFLICT: The time for this exam is over: your saved answers have been handed in\.$/);
    assert.equal(await status(), "SUBMITTED");
    const graded = (await s.query("SELECT handed_in_by, percentage FROM exam_sessions e JOIN grades g ON g.session_id = e.id WHERE e.id = ?", [sessionId]))[0];
    assert.deepEqual({ ...(graded as object) }, { handed_in_by: "time", percentage: 11.76 });
    // The client's own hand-in after that is too late as well.
    const late = await s.gql(SUBMIT, { input: { sessionId, student: id, responses: [] } }, token);
    assert.equal(codeOf(late), "CONFLICT");
  });

  it("ends every open session at the paper's closing time, also those whose client went away", async () => {
    const closesAt = Date.UTC(2026, 11, 14, 9, 0, 0) + 300_000;
    server = await startServer({ seed: smallSchool({ type: { closesAt, timeAllowed: 3600 } }) });
    const s = server;
    const watcher = await s.socket({ token: ADMIN_TOKEN });
    await joinRoom(watcher, IDS.type);
    const sessions: string[] = [];
    for (const student of ["IN-1", "OUT-1"]) {
      const { token, id } = await s.login(student, PASSWORD);
      const { sessionId } = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
      await s.gql(BEGIN, { input: { sessionId } }, token);
      sessions.push(sessionId);
    }
    const seen = collect(watcher, "studentExamSession");
    s.clock.advance(300 + 60);
    assert.equal(await s.app.services.sessions.sweepTimedOut(), 0, "the grace is still running");
    s.clock.advance(1);
    assert.equal(await s.app.services.sessions.sweepTimedOut(), 2);
    await settle();
    assert.deepEqual(seen.map((m) => [m.session.id, m.session.status]).sort(), sessions.map((id) => [id, "SUBMITTED"]).sort());
  });
});

describe("throttling sign-in and code redemption", () => {
  const account = { freeFailures: 2, baseDelayMs: 1000, maxDelayMs: 4000, lockoutFailures: 6, lockoutMs: 60_000 };

  it("makes an account wait longer after each failure, locks it out, and leaves other accounts alone", async () => {
    server = await startServer({ seed: smallSchool(), app: { throttle: { account } } });
    const s = server;
    const attempt = async (password: string, studentId = "IN-1") => {
      const answer = await s.gql(`mutation($s: String!, $p: String!) { studentLogin(studentId: $s, password: $p) { token } }`, { s: studentId, p: password });
      if (!answer.errors) return "in";
      const { code, retryAfterSecs } = answer.errors[0].extensions ?? {};
      return retryAfterSecs === undefined ? String(code) : `wait ${retryAfterSecs}`;
    };
    // Two failures are free; then 1, 2 and 4 s; the sixth locks the account for a minute.
    const steps: [advanceSecs: number, password: string, expected: string][] = [
      [0, "wrong", "UNAUTHENTICATED"],
      [0, "wrong", "UNAUTHENTICATED"],
      [0, "wrong", "UNAUTHENTICATED"],
      [0, PASSWORD, "wait 1"], // the right password must wait too, or waiting could be skipped
      [1, "wrong", "UNAUTHENTICATED"],
      [1, PASSWORD, "wait 1"],
      [1, "wrong", "UNAUTHENTICATED"],
      [3, PASSWORD, "wait 1"],
      [1, "wrong", "UNAUTHENTICATED"],
      [0, PASSWORD, "wait 60"],
      [59, PASSWORD, "wait 1"],
      [1, PASSWORD, "in"],
      [0, "wrong", "UNAUTHENTICATED"], // a success starts the count afresh
      [0, "wrong", "UNAUTHENTICATED"],
    ];
    const seen: string[] = [];
    for (const [advance, password, expected] of steps) {
      s.clock.advance(advance);
      seen.push(`${await attempt(password)} (expected ${expected})`);
      if (advance === 0 && expected === "wait 60") assert.equal(await attempt(PASSWORD, "OUT-1"), "in", "another account is not held up");
    }
    assert.deepEqual(seen, steps.map(([, , expected]) => `${expected} (expected ${expected})`));
  });

  it("slows one source address guessing across many accounts and codes", async () => {
    server = await startServer({ seed: smallSchool(), app: { throttle: { source: { freeFailures: 3, baseDelayMs: 5000 } } } });
    const s = server;
    for (const studentId of ["A-1", "A-2", "A-3", "A-4"]) {
      const answer = await s.gql(`mutation { studentLogin(studentId: "${studentId}", password: "x") { token } }`);
      assert.equal(codeOf(answer), "UNAUTHENTICATED");
    }
    const held = await s.gql(REDEEM, { input: { code: CODES.thisPaper, firstName: "A", lastName: "B", isResuming: false } });
    assert.equal(held.errors![0].extensions!.reason, "THROTTLED");
    assert.match(held.errors![0].message, /^Too many failed attempts\. Please wait 5 seconds and try again\.$/);
    s.clock.advance(5);
    assert.equal((await s.gql(REDEEM, { input: { code: CODES.thisPaper, firstName: "A", lastName: "B", isResuming: false } })).errors, undefined);
  });

  it("answers a resume alike for an unknown, an unused and a wrongly named code", async () => {
    server = await startServer({ seed: smallSchool() });
    const s = server;
    await s.gql(REDEEM, { input: { code: CODES.thisPaper, firstName: "Walk", lastName: "Up", isResuming: false } });
    const resume = async (code: string, firstName = "Walk") =>
      (await s.gql(REDEEM, { input: { code, firstName, lastName: "Up", isResuming: true } })).errors?.map((e) => [e.message, e.extensions?.code]);
    const answers = [await resume("NO-SUCH-CODE"), await resume(CODES.unused), await resume(CODES.thisPaper, "Other")];
    assert.deepEqual(answers, [answers[0], answers[0], answers[0]]);
    assert.equal(answers[0]![0][1], "NOT_FOUND");
    assert.equal(await resume(CODES.thisPaper), undefined, "the right name resumes");
  });

  it("generates exam codes of 65 random bits that a candidate can redeem", async () => {
    const codes: string[] = [];
    server = await startServer({
      seed: async (db, now) => {
        await smallSchool()(db, now);
        const { TypeSeed } = await import("../src/seed/builders.js");
        const type = new TypeSeed(db, IDS.type);
        for (let i = 0; i < 3; i++) codes.push(type.newCode());
      },
    });
    for (const code of codes) assert.match(code, /^[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{5}$/);
    assert.equal(new Set(codes).size, 3);
    const answer = await server.gql(REDEEM, { input: { code: codes[1].toLowerCase(), firstName: "New", lastName: "Code", isResuming: false } });
    assert.equal(answer.errors, undefined);
  });
});

describe("query limits", () => {
  it("refuses aliased, deep and long documents before running them, and large bodies without a sign-in", async () => {
    server = await startServer({ seed: smallSchool() });
    const s = server;
    const { token } = await s.login("IN-1", PASSWORD);
    const post = (body: string, bearer?: string) =>
      fetch(`${s.url}/graphql`, { method: "POST", headers: { "content-type": "application/json", authorization: bearer ? `Bearer ${bearer}` : "" }, body });
    const refusal = async (query: string, bearer?: string) => {
      const response = await post(JSON.stringify({ query }), bearer);
      const body = (await response.json()) as { data?: unknown; errors?: { message: string }[] };
      return { status: response.status, data: body.data, message: body.errors?.map((e) => e.message).join(" | ") ?? "" };
    };
    const aliases = await refusal(`{ ${Array.from({ length: 200 }, (_, i) => `a${i}: __typename`).join(" ")} }`);
    assert.match(aliases.message, /aliases/i);
    assert.equal(aliases.data, undefined);
    const deep = await refusal(`{ ${"a { ".repeat(20)}b${" }".repeat(20)} }`, token);
    assert.match(deep.message, /depth/i);
    const long = await refusal(`{ ${"__typename ".repeat(3000)} }`, token);
    assert.match(long.message, /token/i);
    const exams = await refusal(`{ ${Array.from({ length: 1000 }, (_, i) => `e${i}: exam(input: { id: "${IDS.exam}" }) { id }`).join(" ")} }`, token);
    assert.equal(exams.data, undefined, "no resolver ran");

    const anonymous = await post(JSON.stringify({ query: `mutation { studentLogin(studentId: "${"x".repeat(20_000)}", password: "p") { token } }` }));
    assert.equal(anonymous.status, 413);
    assert.match(((await anonymous.json()) as { errors: { message: string }[] }).errors[0].message, /at most 16 KiB/);
  });

  it("answers malformed JSON without repeating what was sent", async () => {
    server = await startServer({ seed: smallSchool() });
    const response = await fetch(`${server.url}/graphql`, { method: "POST", headers: { "content-type": "application/json" }, body: '{"query": "SECRET-SENT-TEXT' });
    assert.equal(response.status, 400);
    const text = await response.text();
    assert.ok(!text.includes("SECRET-SENT-TEXT"), text);
  });
});

describe("the invigilator endpoint", () => {
  it("answers 400 to a malformed escape and an oversize body, and writes an audit line per action", async () => {
    const lines: string[] = [];
    server = await startServer({ seed: smallSchool(), app: { audit: (line) => lines.push(line) } });
    const s = server;
    const { token, id } = await s.login("IN-1", PASSWORD);
    const { sessionId } = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    await s.gql(BEGIN, { input: { sessionId } }, token);
    const raw = (path: string, body?: string, bearer = ADMIN_TOKEN) =>
      fetch(`${s.url}/invigilator/${path}`, { method: "POST", headers: { authorization: `Bearer ${bearer}` }, body });
    const escape = await raw("sessions/%E0%A4%A/pause");
    assert.equal(escape.status, 400);
    assert.match(((await escape.json()) as { error: string }).error, /malformed escape/);
    const large = await raw(`sessions/${sessionId}/extend`, JSON.stringify({ seconds: 60, pad: "x".repeat(10_000) }));
    assert.equal(large.status, 400);
    assert.match(((await large.json()) as { error: string }).error, /too large/);
    assert.equal((await s.invigilate("POST", `sessions/${sessionId}/extend`, { seconds: 60 })).status, 200);
    assert.equal((await raw(`sessions/${sessionId}/pause`, undefined, "wrong-token-of-some-length")).status, 401);
    assert.deepEqual(lines.map((l) => l.replace(/from=\S+/, "from=?")), [
      `invigilator action=extend session="${sessionId}" from=? status=400`,
      `invigilator action=extend session="${sessionId}" from=? status=200 seconds=60 student=${IDS.student} outcome=ACTIVE`,
      `invigilator refused from=? POST "/invigilator/sessions/${sessionId}/pause" status=401`,
    ]);
  });

  it("revokes a student's sign-ins for a session: every token refused, a new sign-in carries on with the same session", async () => {
    const lines: string[] = [];
    server = await startServer({ seed: smallSchool(), app: { audit: (line) => lines.push(line) } });
    const s = server;
    const first = await s.login("IN-1", PASSWORD);
    const second = await s.login("IN-1", PASSWORD);
    const other = await s.login("OUT-1", PASSWORD);
    const { sessionId } = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: first.id } }, first.token)).data!.startExamSession;
    await s.gql(BEGIN, { input: { sessionId } }, first.token);

    assert.equal((await s.invigilate("POST", `sessions/${sessionId}/revoke`, undefined, "wrong-token-of-some-length")).status, 401);
    assert.equal(codeOf(await s.gql(SAVE, { input: { sessionId, responses: sampleAnswers() } }, first.token)), undefined, "a wrong admin token revokes nothing");
    assert.equal((await s.invigilate("POST", "sessions/no-such-session/revoke")).status, 404);

    const revoked = await s.invigilate("POST", `sessions/${sessionId}/revoke`);
    assert.equal(revoked.status, 200, JSON.stringify(revoked.body));
    assert.equal(revoked.body.session.id, sessionId);
    for (const token of [first.token, second.token]) {
      assert.equal(codeOf(await s.gql(SAVE, { input: { sessionId, responses: sampleAnswers() } }, token)), "UNAUTHENTICATED");
      assert.equal(codeOf(await s.gql(VIOLATION, { input: { sessionId, type: "tab_switch" } }, token)), "UNAUTHENTICATED");
      assert.equal(codeOf(await s.gql(SUBMIT, { input: { sessionId, student: first.id, responses: [] } }, token)), "UNAUTHENTICATED");
    }
    assert.notEqual(codeOf(await s.gql(EXISTING, { examType: IDS.type, student: other.id }, other.token)), "UNAUTHENTICATED", "another student stays signed in");

    const again = await s.login("IN-1", PASSWORD);
    const saved = await s.gql(SAVE, { input: { sessionId, responses: sampleAnswers() } }, again.token);
    assert.equal(saved.errors, undefined, JSON.stringify(saved.errors));
    assert.equal(saved.data!.saveExamSession.id, sessionId);
    assert.match(lines.find((l) => l.includes("action=revoke") && l.includes("status=200")) ?? "", / revoked=2 student=/);
  });

  it("refuses to start with an admin token shorter than 16 characters", async () => {
    const { openDatabase } = await import("../src/db/database.js");
    const db = openDatabase(":memory:");
    assert.throws(() => createApp({ db, adminToken: "fifteen-chars-x" }), /at least 16 characters/);
    db.close();
  });
});
