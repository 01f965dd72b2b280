import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { ADMIN_TOKEN, BEGIN, POSTGRES_URL, START, joinRoom, nextEvent, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, smallSchool } from "./fixtures/school.js";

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
});
