// The live channel in a real browser against the reference server: the gallery's live page mounts
// the exam screen's live pieces for a running session, the test drives the invigilator interface,
// and then cuts the network by killing the server and starting it again on the same data.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { graphql, signIn } from "../lib/graphql.mjs";
import { E2E_ADMIN_TOKEN, startReferenceServer } from "../lib/referenceServer.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";
const EXAM = "exam-first-term-2026";
const PAPER = "type-paper-1";

// The server keeps its data in a file of its own, so a test can kill it and start it again on it.
const dir = mkdtempSync(join(tmpdir(), "cbt-live-"));
const rig = useTestRig({ dbFile: join(dir, "exam.db"), app: false, gallery: true });
let page;
let context;
const sessions = {};
/** Socket.IO packets the page sent, over WebSocket frames or long-polling posts. */
const wire = [];
/** GraphQL operations the page sent. */
const operations = [];

async function invigilate(sessionId, action, body) {
  const res = await fetch(`${rig.server.url}/invigilator/sessions/${sessionId}/${action}`, {
    method: "POST",
    headers: { authorization: `Bearer ${E2E_ADMIN_TOKEN}`, "content-type": "application/json" },
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.equal(res.status, 200, `${action}: ${await res.text()}`);
}

/** Signs `studentId` in and starts and begins a session on Paper 1, waiting out the briefing. */
async function runningSession(studentId) {
  const { token, student } = await signIn(rig.server.url, studentId);
  const started = await graphql(
    rig.server.url,
    "mutation($input: StartExamSessionInput!) { startExamSession(input: $input) { sessionId } }",
    { input: { exam: EXAM, examType: PAPER, student: student.id } },
    token,
  );
  return { token, student, sessionId: started.startExamSession.sessionId };
}

async function begin({ token, sessionId }) {
  const deadline = Date.now() + 40000;
  for (;;) {
    try {
      await graphql(rig.server.url, "mutation($input: BeginExamSessionInput!) { beginExamSession(input: $input) { status } }", { input: { sessionId } }, token);
      return;
    } catch (error) {
      if (!/begin in/.test(error.message) || Date.now() > deadline) throw error;
      await new Promise((r) => setTimeout(r, 1000));
    }
  }
}

const live = (fn, arg) => page.evaluate(fn, arg);
const states = () => live(() => window.livePage.states);
const clockSecs = async () => {
  const [h, m, s] = (await page.getByTestId("exam-clock-value").textContent()).split(":").map(Number);
  return h * 3600 + m * 60 + s;
};
const sentCount = (event) => wire.reduce((n, packet) => n + packet.split(`"${event}"`).length - 1, 0);
const resyncs = () => operations.filter((o) => /existingSession/.test(o.query) && !/responses/.test(o.query)).length;
const notice = (text) => page.locator("#notification").getByText(text, { exact: true });

before(async () => {
  await rig.ready;
  sessions.ada = await runningSession("CRA/2026/001");
  sessions.bola = await runningSession("CRA/2026/002");
  await Promise.all([begin(sessions.ada), begin(sessions.bola)]);

  const { token, student, sessionId } = sessions.ada;
  const meta = { name: "first term examination 2026", type: "paper 1", examId: EXAM, examTypeId: PAPER, sessionId, time: 1800, initialTime: 1800 };
  ({ context, page } = await openPage(rig.browser, {
    origin: rig.gallery.url,
    storage: { token, student: JSON.stringify(student), exam: JSON.stringify(meta), time: "1800" },
  }));
  page.on("websocket", (ws) => ws.on("framesent", (frame) => wire.push(String(frame.payload))));
  page.on("request", (request) => {
    if (request.method() !== "POST") return;
    if (request.url().includes("/socket-io/")) wire.push(request.postData() ?? "");
    if (request.url().endsWith("/graphql")) operations.push(JSON.parse(request.postData()));
  });
  await page.goto(`${rig.gallery.url}/live.html`);
});

after(async () => {
  await context?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe("live channel against the reference server", () => {
  it("connects and joins the paper's room", async () => {
    await page.waitForFunction(() => window.livePage.states.includes("connected"));
    await waitUntil(() => sentCount("joinExamRoom") === 1, "joinExamRoom sent");
    assert.ok(wire.some((p) => p.includes(`"joinExamRoom",{"examTypeId":"${PAPER}"}`)));
    assert.equal((await states())[0], "disconnected");
  });

  it("receives no row of another session of the same paper", async () => {
    const before = await live(() => window.livePage.messages);
    await invigilate(sessions.bola.sessionId, "pause");
    await invigilate(sessions.bola.sessionId, "resume");
    await page.waitForTimeout(300); // room for a message that must not come
    assert.equal(await live(() => window.livePage.messages), before, "a student is sent only their own session's rows");
    assert.equal(await live(() => window.livePage.state().exam.paused), false);
  });

  it("applies pause, resume and an extension in order", async () => {
    await invigilate(sessions.ada.sessionId, "pause");
    await page.locator("#overlay").getByText("Assessment Paused").waitFor();
    assert.equal(await live(() => window.livePage.state().exam.paused), true);
    const held = await clockSecs();
    await page.waitForTimeout(2500);
    assert.equal(await clockSecs(), held, "the clock stands still while paused");
    await page.screenshot({ path: SHOTS + "live-paused.png" });

    await invigilate(sessions.ada.sessionId, "resume");
    await notice("Your exam has been resumed.").waitFor();
    await page.locator("#overlay").getByText("Assessment Paused").waitFor({ state: "detached" });
    assert.equal(await live(() => window.livePage.state().exam.paused), false);
    await waitUntil(async () => (await clockSecs()) < held, "the clock runs again");

    const initialBefore = await live(() => window.livePage.state().exam.exam.initialTime);
    const clockBefore = await clockSecs();
    await invigilate(sessions.ada.sessionId, "extend", { seconds: 120 });
    await notice("The invigilator has extended your exam time.").waitFor();
    const clockAfter = await clockSecs();
    const { exam } = await live(() => window.livePage.state());
    assert.equal(exam.exam.initialTime, initialBefore + 120);
    assert.equal(exam.time, exam.exam.time);
    // The clock gains the 120 s, less the second or two that passed between the two readings.
    assert.ok(clockAfter - clockBefore <= 120 && clockAfter - clockBefore >= 117, `${clockBefore} → ${clockAfter}`);
    const last = await live(() => window.livePage.feeds.at(-1).session);
    assert.deepEqual([last.status, last.prevStatus, last.extraTimeSecs], ["ACTIVE", "ACTIVE", 120]);
  });

  it("through a network cut runs to failed, keeps the clock, and on the network's return rejoins and resyncs a pause made meanwhile", async () => {
    const from = (await states()).length;
    const joinsBefore = sentCount("joinExamRoom");
    const resyncsBefore = resyncs();
    const messagesBefore = await live(() => window.livePage.messages);
    const clockAtCut = await clockSecs();
    await rig.server.stop({ signal: "SIGKILL" });

    await page.waitForFunction((n) => window.livePage.states.slice(n).includes("failed") && !window.livePage.online, from, { timeout: 90000 });
    const cut = (await states()).slice(from);
    assert.equal(cut[0], "disconnected");
    assert.equal(cut.at(-1), "failed");
    assert.equal(cut.filter((s) => s === "reconnecting").length, 5, cut.join(" "));
    assert.ok(cut.includes("error"), cut.join(" "));
    assert.ok((await clockSecs()) < clockAtCut - 10, "the clock ran on during the cut");

    // Hold the probes back until the pause is made, so the pause can only arrive by the resync.
    await page.route(/generate_204|cdn-cgi\/trace/, (route) => route.abort("connectionrefused"));
    rig.server = await startReferenceServer({ dbFile: join(dir, "exam.db") });
    await invigilate(sessions.ada.sessionId, "pause");
    assert.equal(await live(() => window.livePage.states.at(-1)), "failed", "nothing reopened the channel but the monitor");
    await page.unroute(/generate_204|cdn-cgi\/trace/);

    await page.waitForFunction(() => window.livePage.online && window.livePage.states.at(-1) === "connected", null, { timeout: 30000 });
    await page.waitForFunction(() => window.livePage.state().exam.paused, null, { timeout: 10000 });
    await waitUntil(() => sentCount("joinExamRoom") === joinsBefore + 1, "joinExamRoom sent again");
    assert.equal(resyncs(), resyncsBefore + 1);
    assert.equal(await live(() => window.livePage.messages), messagesBefore, "no broadcast carried the pause");
    await page.locator("#overlay").getByText("Assessment Paused").waitFor();
  });

  it("hands in once on a force-submit, even when the snapshot arrives again by a resync", async () => {
    await invigilate(sessions.ada.sessionId, "submit");
    await notice("Your exam has been submitted by the invigilator.").waitFor();
    assert.deepEqual(await live(() => window.livePage.forceSubmits), ["SUBMITTED"]);
    assert.equal(await live(() => window.livePage.state().exam.paused), false);

    const resyncsBefore = resyncs();
    const from = (await states()).length;
    await live(() => window.livePage.dropTransport());
    await page.waitForFunction((n) => window.livePage.states.slice(n).includes("connected"), from, { timeout: 20000 });
    await waitUntil(() => resyncs() === resyncsBefore + 1, "resync after the drop");
    await page.waitForTimeout(500);
    assert.deepEqual(await live(() => window.livePage.forceSubmits), ["SUBMITTED"]);
  });
});

/** Polls `condition` (sync or async) every 100 ms for up to `ms`. */
async function waitUntil(condition, what, ms = 10000) {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
