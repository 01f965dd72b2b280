import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import {
  ADMIN_TOKEN,
  BEGIN,
  EXISTING,
  SAVE,
  START,
  SUBMIT,
  collect,
  joinRoom,
  nextEvent,
  startServer,
  type TestServer,
} from "./harness.js";
import { IDS, PASSWORD, sampleAnswers, smallSchool } from "./fixtures/school.js";

const settle = () => new Promise((resolve) => setTimeout(resolve, 150));

describe("live sessions: rooms, broadcasts and the invigilator interface", () => {
  let server: TestServer;
  let token: string;
  let studentId: string;
  let sessionId: string;
  before(async () => {
    server = await startServer({ seed: smallSchool() });
    ({ token, id: studentId } = await server.login("IN-1", PASSWORD));
  });
  after(() => server.close());

  it("broadcasts every change of a session to its paper's room only", async () => {
    const watcher = await server.socket({ token: ADMIN_TOKEN });
    const otherPaper = await server.socket({ token: ADMIN_TOKEN });
    assert.deepEqual(await joinRoom(watcher, IDS.type), { ok: true });
    assert.deepEqual(await joinRoom(otherPaper, IDS.otherType), { ok: true });
    const seen = collect(watcher, "studentExamSession");
    const elsewhere = collect(otherPaper, "studentExamSession");

    sessionId = (await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: studentId } }, token)).data!.startExamSession.sessionId;
    await server.gql(BEGIN, { input: { sessionId } }, token);
    server.clock.advance(12);
    await server.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 12 } }, token);
    await settle();

    assert.deepEqual(seen.map((m) => m.session.status), ["NOT_STARTED", "ACTIVE", "ACTIVE"]);
    const last = seen[2];
    assert.equal(last.session.id, sessionId);
    assert.equal(last.session.studentId, studentId);
    assert.equal(last.session.extraTimeSecs, 0);
    assert.equal(last.session.timeUsedSecs, 12);
    assert.equal(last.session.questionsAnswered, 4);
    assert.deepEqual(last.stats, { total: 1, notStarted: 0, active: 1, paused: 0, submitted: 0, flagged: 0 });
    assert.equal(JSON.stringify(seen).includes("In"), false, "no names go out on a room");
    assert.deepEqual(elsewhere, []);

    otherPaper.emit("leaveExamRoom", { examTypeId: IDS.otherType });
    watcher.emit("leaveExamRoom", { examTypeId: IDS.type });
    await settle();
    await server.gql(SAVE, { input: { sessionId, responses: sampleAnswers() } }, token);
    await settle();
    assert.equal(seen.length, 3, "nothing arrives after leaving the room");
  });

  it("refuses to join the room of an unknown paper", async () => {
    const socket = await server.socket({ token: ADMIN_TOKEN });
    assert.deepEqual(await joinRoom(socket, "no-such-paper"), { ok: false, error: "Unknown exam type" });
  });

  it("pauses, resumes and extends (a running total) through the endpoint, each broadcast", async () => {
    const watcher = await server.socket({ token: ADMIN_TOKEN });
    await joinRoom(watcher, IDS.type);
    const act = async (action: string, body?: unknown) => {
      const event = nextEvent(watcher, "studentExamSession");
      const answer = await server.invigilate("POST", `sessions/${sessionId}/${action}`, body);
      assert.equal(answer.status, 200, JSON.stringify(answer.body));
      return (await event).session;
    };
    assert.equal((await act("pause")).status, "PAUSED");
    assert.equal((await server.invigilate("POST", `sessions/${sessionId}/pause`)).status, 409);
    assert.equal((await act("resume")).status, "ACTIVE");
    assert.equal((await act("extend", { seconds: 300 })).extraTimeSecs, 300);
    const extended = await act("extend", { seconds: 120 });
    assert.deepEqual([extended.status, extended.extraTimeSecs], ["ACTIVE", 420]);
    const resync = (await server.gql(EXISTING, { examType: IDS.type, student: studentId }, token)).data!.existingSession;
    assert.deepEqual([resync.status, resync.extraTimeSecs], ["ACTIVE", 420]);

    const listed = await server.invigilate("GET", `exam-types/${IDS.type}/sessions`);
    assert.deepEqual(listed.body.sessions.map((s: { id: string; status: string }) => [s.id, s.status]), [[sessionId, "ACTIVE"]]);
  });

  it("drives the same endpoint from the command-line tool", async () => {
    const watcher = await server.socket({ token: ADMIN_TOKEN });
    await joinRoom(watcher, IDS.type);
    const event = nextEvent(watcher, "studentExamSession", 15000);
    const cli = fileURLToPath(new URL("../src/invigilator/cli.ts", import.meta.url));
    const tsx = fileURLToPath(new URL("../node_modules/.bin/tsx", import.meta.url));
    const output = await new Promise<{ code: number | null; stdout: string; stderr: string }>((resolve) => {
      const child = spawn(tsx, [cli, "--url", server.url, "extend", sessionId, "60"], { env: { ...process.env, CBT_ADMIN_TOKEN: ADMIN_TOKEN } });
      let stdout = "";
      let stderr = "";
      child.stdout.on("data", (d) => (stdout += d));
      child.stderr.on("data", (d) => (stderr += d));
      child.on("close", (code) => resolve({ code, stdout, stderr }));
    });
    assert.equal(output.code, 0, output.stderr);
    assert.equal(JSON.parse(output.stdout).session.extraTimeSecs, 480);
    assert.equal((await event).session.extraTimeSecs, 480);
  });

  it("force-submits, and the client's own hand-in of that session still gets its grades within the late window", async () => {
    const watcher = await server.socket({ token: ADMIN_TOKEN });
    await joinRoom(watcher, IDS.type);
    const event = nextEvent(watcher, "studentExamSession");
    assert.equal((await server.invigilate("POST", `sessions/${sessionId}/submit`)).status, 200);
    assert.equal((await event).session.status, "SUBMITTED");
    assert.equal((await server.invigilate("POST", `sessions/${sessionId}/extend`, { seconds: 60 })).status, 409);
    // No answer key while the student's own hand-in may still come.
    const held = await server.gql(`query r($id: ID!) { myExamResult(sessionId: $id) { showCorrectAnswers review { id } } }`, { id: sessionId }, token);
    assert.deepEqual(held.data!.myExamResult, { showCorrectAnswers: false, review: [] });
    server.clock.advance(60);
    const answers = sampleAnswers();
    const handed = await server.gql(
      SUBMIT,
      { input: { sessionId, student: studentId, responses: [{ question: IDS.paper, answers: [answers.slice(0, 2), answers.slice(2, 3), answers.slice(3)] }] } },
      token,
    );
    assert.equal(handed.errors, undefined);
    assert.equal(handed.data!.submitResponse.grades[0].percentage, 11.76);
  });

  it("refuses bad invigilator requests", async () => {
    const cases: [string, string, unknown, string | undefined, number][] = [
      ["POST", `sessions/${sessionId}/pause`, undefined, "wrong-token", 401],
      ["POST", "sessions/no-such-session/pause", undefined, undefined, 404],
      ["POST", `sessions/${sessionId}/extend`, { seconds: 0 }, undefined, 400],
      ["POST", `sessions/${sessionId}/explode`, undefined, undefined, 404],
    ];
    for (const [method, path, body, tokenOverride, status] of cases) {
      const answer = await server.invigilate(method, path, body, tokenOverride);
      assert.equal(answer.status, status, `${method} ${path}`);
      assert.equal(typeof answer.body.error, "string");
    }
  });
});

describe("live channel origins and a server without an admin token", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer({ seed: smallSchool(), adminToken: null });
  });
  after(() => server.close());

  it("admits the app origin and loopback pages, and refuses other origins", async () => {
    for (const origin of ["cbt://localhost", "http://127.0.0.1:5173", "http://localhost:4173"]) {
      const socket = await server.socket({ origin });
      assert.equal(socket.connected, true, origin);
    }
    await assert.rejects(server.socket({ origin: "http://evil.example" }));
    await assert.rejects(server.socket({ origin: "http://127.0.0.1.evil.example" }));
  });

  it("switches the invigilator interface off", async () => {
    const answer = await server.invigilate("POST", "sessions/any/pause", undefined, "anything");
    assert.equal(answer.status, 503);
  });
});
