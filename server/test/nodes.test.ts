import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import pg from "pg";
import { ADMIN_TOKEN, BEGIN, POSTGRES_URL, SAVE, START, joinRoom, nextEvent, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, sampleAnswers, smallSchool } from "./fixtures/school.js";
import { ManualClock, SharedClock } from "../src/clock.js";
import type { PostgresEngine } from "../src/db/postgres.js";

/*
 * Two server processes' worth on one PostgreSQL database, as behind a load balancer: the live
 * channel's rooms are shared through the database, so what happens on one node reaches sockets
 * connected to the other.
 */
describe("several nodes on one PostgreSQL database", { skip: POSTGRES_URL ? false : "runs on PostgreSQL only" }, () => {
  let a: TestServer;
  let b: TestServer;
  before(async () => {
    a = await startServer({ seed: smallSchool(), app: { shareLive: true } });
    b = await startServer({ nodeOf: a, app: { shareLive: true } });
  });
  after(async () => {
    await b?.close();
    await a?.close();
  });

  it("carries an invigilator's pause on one node to the student and the invigilators on the other", async () => {
    // Signed in and started on node A; the student's live connection and a monitor on node B.
    const { token, id } = await a.login("IN-1", PASSWORD);
    const { sessionId } = (await a.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    await a.gql(BEGIN, { input: { sessionId } }, token);
    const student = await b.socket({ token });
    const monitor = await b.socket({ token: ADMIN_TOKEN });
    assert.deepEqual(await joinRoom(student, IDS.type), { ok: true });
    assert.deepEqual(await joinRoom(monitor, IDS.type), { ok: true });

    const toStudent = nextEvent(student, "studentExamSession", 5000);
    const toMonitor = nextEvent(monitor, "studentExamSession", 5000);
    assert.equal((await a.invigilate("POST", `sessions/${sessionId}/pause`)).status, 200);
    assert.equal((await toStudent).session.status, "PAUSED");
    const seen = await toMonitor;
    assert.equal(seen.session.status, "PAUSED");
    assert.equal(seen.stats.paused, 1);

    // And back: resumed on node B, seen by a student connected to node A.
    const onA = await a.socket({ token });
    assert.deepEqual(await joinRoom(onA, IDS.type), { ok: true });
    const resumed = nextEvent(onA, "studentExamSession", 5000);
    assert.equal((await b.invigilate("POST", `sessions/${sessionId}/resume`)).status, 200);
    assert.equal((await resumed).session.status, "ACTIVE");
  });

  it("sends a save to a room whose members are on the other node, with statistics that count a status moved elsewhere", async () => {
    const sit = async (studentId: string) => {
      const { token, id } = await a.login(studentId, PASSWORD);
      const { sessionId } = (await a.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
      await a.gql(BEGIN, { input: { sessionId } }, token);
      return { token, sessionId };
    };
    const first = await sit("IN-1");
    const second = await sit("EX-1");
    const student = await b.socket({ token: first.token });
    const monitor = await b.socket({ token: ADMIN_TOKEN });
    assert.deepEqual(await joinRoom(student, IDS.type), { ok: true });
    assert.deepEqual(await joinRoom(monitor, IDS.type), { ok: true });
    const save = (node: TestServer, who: { token: string; sessionId: string }, t: number) =>
      node.gql(SAVE, { input: { sessionId: who.sessionId, responses: sampleAnswers(), timeUsedSecs: t } }, who.token);

    // A save goes out only to rooms known to have members: node A learns of the student's room
    // on node B from B's own message, a moment after the join.
    const seen: number[] = [];
    student.on("studentExamSession", (m: { session: { timeUsedSecs: number } }) => seen.push(m.session.timeUsedSecs));
    let t = 0;
    while (seen.length === 0 && t < 40) {
      assert.ok((await save(a, first, ++t)).data?.saveExamSession);
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    assert.ok(seen.length > 0 && seen.every((s) => s <= t), `seen ${JSON.stringify(seen)} after ${t} saves`);

    // Node B counts the paper's statistics at a save and keeps them (both sessions now known to
    // it); a pause on node A makes it count again.
    for (const [who, time] of [[second, 10], [first, t + 5]] as const) {
      const counted = nextEvent(monitor, "studentExamSession", 5000);
      await save(b, who, time);
      assert.deepEqual(pick((await counted).stats), { active: 2, paused: 0 });
    }
    const paused = nextEvent(monitor, "studentExamSession", 5000);
    assert.equal((await a.invigilate("POST", `sessions/${second.sessionId}/pause`)).status, 200);
    assert.deepEqual(pick((await paused).stats), { active: 1, paused: 1 });
    const next = nextEvent(monitor, "studentExamSession", 5000);
    await save(b, first, t + 10);
    const after = await next;
    assert.equal(after.session.timeUsedSecs, t + 10);
    assert.deepEqual(pick(after.stats), { active: 1, paused: 1 });

    // Every member of the paper's room is on node B, and the second student follows nothing:
    // B's saves of that student stay on B, with no notification through the database, while a
    // change of status still goes out to every node.
    const listener = new pg.Client({ connectionString: a.postgresUrl! });
    await listener.connect();
    try {
      const heard: string[] = [];
      listener.on("notification", (n) => {
        if (n.payload?.includes(second.sessionId)) heard.push(n.payload);
      });
      await listener.query('LISTEN "socket.io#/"');
      const until = async (status: string) => {
        for (let wait = 0; !heard.some((p) => p.includes(`"${status}"`)) && wait < 50; wait++) await new Promise((resolve) => setTimeout(resolve, 100));
        assert.ok(heard.some((p) => p.includes(`"${status}"`)), `the change to ${status} went out through the database`);
      };
      assert.equal((await b.invigilate("POST", `sessions/${second.sessionId}/resume`)).status, 200);
      await until("ACTIVE");
      // The save is told apart by the instant it stamps on the session, which nothing else bears.
      b.clock.advance(7);
      const stamp = new Date(b.clock.now()).toISOString();
      const saved = nextEvent(monitor, "studentExamSession", 5000);
      assert.ok((await save(b, second, 12)).data?.saveExamSession);
      assert.equal((await saved).session.updatedAt, stamp);
      b.clock.advance(7);
      // Notifications arrive in the order they were sent: the save's would come before the pause's.
      assert.equal((await b.invigilate("POST", `sessions/${second.sessionId}/pause`)).status, 200);
      await until("PAUSED");
      assert.deepEqual(heard.filter((p) => p.includes(stamp)), [], "the save went out through the database");
    } finally {
      await listener.end();
    }
  });
});

const pick = (stats: { active: number; paused: number }) => ({ active: stats.active, paused: stats.paused });

const HOUR = 3600_000;

/*
 * The server's own clock on several nodes: each reads the database's clock, so machines whose
 * clocks disagree still agree on when a paper's time is over, and a session whose time is over
 * is handed in once, whichever node's sweep reaches it.
 */
describe("the exam clock of several nodes", { skip: POSTGRES_URL ? false : "runs on PostgreSQL only" }, () => {
  let a: TestServer;
  let b: TestServer;
  after(async () => {
    await b?.close();
    await a?.close();
  });

  it("counts time by the database's clock on every node, and hands a timed-out session in once", async () => {
    const client = new pg.Client({ connectionString: POSTGRES_URL! });
    await client.connect();
    const dbNow = Number((await client.query("SELECT CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT) AS ms")).rows[0].ms);
    await client.end();
    // Node A's machine runs an hour fast, node B's an hour slow.
    a = await startServer({
      seed: smallSchool({ type: { timeAllowed: 1800 } }),
      startAt: dbNow,
      app: { shareLive: true },
      clockOf: (engine) => SharedClock.start(engine as PostgresEngine, new ManualClock(dbNow + HOUR)),
    });
    b = await startServer({
      nodeOf: a,
      startAt: dbNow,
      app: { shareLive: true },
      clockOf: (engine) => SharedClock.start(engine as PostgresEngine, new ManualClock(dbNow - HOUR)),
    });
    const { token, id } = await a.login("IN-1", PASSWORD);
    const { sessionId } = (await a.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    assert.ok((await b.gql(BEGIN, { input: { sessionId } }, token)).data?.beginExamSession);
    const [begun] = await a.query<{ began_at: number }>("SELECT began_at FROM exam_sessions WHERE id = ?", [sessionId]);
    assert.ok(Math.abs(begun.began_at - dbNow) < 60_000, `began at ${begun.began_at - dbNow} ms from the database's time`);

    // Thirty minutes allowed and just begun: by its own clock node A would hand it in already.
    const sweeps = () => Promise.all([a.app.services.sessions.sweepTimedOut(), b.app.services.sessions.sweepTimedOut()]);
    assert.deepEqual(await sweeps(), [0, 0]);
    assert.ok((await a.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 60 } }, token)).data?.saveExamSession);

    // Thirty-two minutes later by the database's clock (the grace of a minute included): both
    // nodes sweep at once, and the session is handed in once.
    await a.query("UPDATE exam_sessions SET began_at = began_at - ? WHERE id = ?", [32 * 60_000, sessionId]);
    for (let round = 0; round < 3; round++) {
      const handedIn = await sweeps();
      assert.equal(handedIn[0] + handedIn[1], round === 0 ? 1 : 0, `round ${round}: ${handedIn}`);
    }
    const [row] = await a.query<{ status: string; handed_in_by: string }>("SELECT status, handed_in_by FROM exam_sessions WHERE id = ?", [sessionId]);
    assert.deepEqual({ ...row }, { status: "SUBMITTED", handed_in_by: "time" });
    const grades = await a.query("SELECT id FROM grades WHERE session_id = ?", [sessionId]);
    assert.equal(grades.length, 1);
  });
});
