import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { ADMIN_TOKEN, BEGIN, POSTGRES_URL, SAVE, START, joinRoom, nextEvent, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, sampleAnswers, smallSchool } from "./fixtures/school.js";

/**
 * A TCP relay in front of the database that can be cut: every open connection is dropped at
 * once and new ones are refused, as when the database stops or its network goes, until it is
 * mended.
 */
async function relayTo(target: URL): Promise<{ url: string; cut(): void; mend(): void; open(): number; close(): Promise<void> }> {
  const links = new Set<net.Socket>();
  let down = false;
  const relay = net.createServer((inbound) => {
    if (down) {
      inbound.destroy();
      return;
    }
    const outbound = net.connect(Number(target.port), target.hostname);
    for (const [a, b] of [[inbound, outbound], [outbound, inbound]]) {
      links.add(a);
      a.on("close", () => {
        links.delete(a);
        b.destroy();
      });
      a.on("error", () => b.destroy());
      a.pipe(b);
    }
  });
  await new Promise<void>((resolve) => relay.listen(0, "127.0.0.1", resolve));
  const url = new URL(target);
  url.port = String((relay.address() as net.AddressInfo).port);
  return {
    url: url.toString(),
    cut() {
      down = true;
      for (const socket of links) socket.destroy();
    },
    mend() {
      down = false;
    },
    open: () => links.size,
    close: () => new Promise((resolve) => relay.close(() => resolve())),
  };
}

async function until(what: string, condition: () => Promise<boolean>, ms = 20_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/*
 * The database goes away under a running server and comes back. The server stays up, answers
 * with errors meanwhile, and serves again once the database is back: requests and its share of
 * the live channel (which listens on a connection of its own).
 */
describe("a PostgreSQL database that goes away and comes back", { skip: POSTGRES_URL ? false : "runs on PostgreSQL only" }, () => {
  let a: TestServer;
  let b: TestServer;
  let relay: Awaited<ReturnType<typeof relayTo>>;
  before(async () => {
    a = await startServer({ seed: smallSchool(), app: { shareLive: true } });
    relay = await relayTo(new URL(a.postgresUrl!));
    // Node B reaches the database through the relay; node A directly, to act while B is cut off.
    b = await startServer({ nodeOf: a, through: relay.url, app: { shareLive: true } });
  });
  after(async () => {
    await b?.close();
    await a?.close();
    await relay?.close();
  });

  it("keeps the node up, answers with errors while the database is away, and serves again when it is back", async () => {
    const { token, id } = await a.login("IN-1", PASSWORD);
    const { sessionId } = (await a.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    await a.gql(BEGIN, { input: { sessionId } }, token);
    const save = (timeUsedSecs: number) => b.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs } }, token);
    assert.ok((await save(10)).data?.saveExamSession);
    // The student's live connection stays with node B throughout: it needs no database.
    const student = await b.socket({ token });
    assert.deepEqual(await joinRoom(student, IDS.type), { ok: true });
    // Node B's pool holds connections, one of them listening for the live channel.
    assert.ok(relay.open() > 0);

    relay.cut();
    const refused = await save(20);
    assert.ok(refused.errors?.length, JSON.stringify(refused));
    assert.equal(refused.data?.saveExamSession ?? null, null);
    assert.ok((await b.invigilate("GET", `exam-types/${IDS.type}/sessions`)).status >= 500);
    const [stored] = await a.query<{ time_used_secs: number }>("SELECT time_used_secs FROM exam_sessions WHERE id = ?", [sessionId]);
    assert.equal(stored.time_used_secs, 10);

    const listeners = async () =>
      Number(
        (await a.query<{ n: number }>("SELECT COUNT(*) AS n FROM pg_stat_activity WHERE datname = current_database() AND query LIKE 'LISTEN%'"))[0].n,
      );
    await until("only node A listens for the live channel", async () => (await listeners()) === 1);

    // The outage lasted a while: the student's clock ran on, and so did the servers'.
    a.clock.advance(20);
    b.clock.advance(20);
    relay.mend();
    await until("node B saves again", async () => Boolean((await save(30)).data?.saveExamSession));
    const [later] = await a.query<{ time_used_secs: number }>("SELECT time_used_secs FROM exam_sessions WHERE id = ?", [sessionId]);
    assert.equal(later.time_used_secs, 30);
    assert.equal((await b.invigilate("GET", `exam-types/${IDS.type}/sessions`)).status, 200);

    // Node B listens again (its listener comes back on its own, a moment after the database):
    // a pause through node A reaches the student connected to node B.
    await until("node B listens for the live channel again", async () => (await listeners()) === 2);
    const told = nextEvent(student, "studentExamSession", 5000);
    assert.equal((await a.invigilate("POST", `sessions/${sessionId}/pause`, undefined, ADMIN_TOKEN)).status, 200);
    assert.equal((await told).session.status, "PAUSED");
  });
});
