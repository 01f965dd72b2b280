// The exam screen under an invigilator and its security settings, in a real browser against the
// reference server: pause, resume, extension and hand-in through the invigilator interface (another
// session's rows ignored, a pause made while the server was away applied by the resync, a repeated
// hand-in order handed in once), and the violations the screen counts, up to the server's limit.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { invigilate as invigilateOn } from "../lib/invigilator.mjs";
import { graphql, signIn } from "../lib/graphql.mjs";
import { skipExamGuide, writtenQuestionShown } from "../lib/flows.mjs";
import { E2E_ADMIN_TOKEN, E2E_SERVER_PORT, startReferenceServer } from "../lib/referenceServer.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const SHOTS = new URL("../screenshots/", import.meta.url).pathname;
const dir = mkdtempSync(join(tmpdir(), "cbt-live-exam-"));
const dbFile = join(dir, "exam.db");
const rig = useTestRig({ dbFile });
after(() => {
  rmSync(dir, { recursive: true, force: true });
});

const invigilate = (sessionId, action, body) => invigilateOn(rig.server.url, sessionId, action, body);

async function sessionsOf(examTypeId) {
  const res = await fetch(`${rig.server.url}/invigilator/exam-types/${examTypeId}/sessions`, {
    headers: { authorization: `Bearer ${E2E_ADMIN_TOKEN}` },
  });
  assert.equal(res.status, 200);
  return (await res.json()).sessions;
}

/**
 * A page whose traffic the test can read: the GraphQL operations it sends, the routes it shows, the
 * live channel's packets it sends (`sent`), and its WebSocket, passed through to the server with
 * every packet from the server kept (`received`) and, while `repeat` matches one, delivered twice.
 */
async function watchedPage() {
  const { context, page } = await openPage(rig.browser);
  const watch = { page, context, operations: [], routes: [], sent: [], received: [], repeat: null, repeated: 0 };
  page.on("request", (request) => {
    if (request.method() !== "POST") return;
    if (request.url().endsWith("/graphql")) watch.operations.push(JSON.parse(request.postData()));
    // Before the upgrade to a WebSocket, packets go up in long-polling posts.
    if (request.url().includes("/socket-io/")) watch.sent.push(request.postData() ?? "");
  });
  page.on("framenavigated", (frame) => {
    if (frame === page.mainFrame()) watch.routes.push(new URL(frame.url()).pathname);
  });
  await page.routeWebSocket(/\/socket-io\//, (ws) => {
    const upstream = ws.connectToServer();
    ws.onMessage((message) => {
      watch.sent.push(String(message));
      upstream.send(message);
    });
    upstream.onMessage((message) => {
      const text = String(message);
      watch.received.push(text);
      ws.send(message);
      if (watch.repeat?.test(text)) {
        watch.repeated += 1;
        ws.send(message);
      }
    });
  });
  return watch;
}

const named = (watch, name) => watch.operations.filter((o) => new RegExp(`^\\s*(query|mutation) ${name}\\b`).test(o.query));
const reported = (watch) => named(watch, "reportViolation").map((o) => o.variables.input.type);
const sessionRows = (watch) => watch.received.filter((p) => p.includes('"studentExamSession"'));
const notice = (page, text) => page.locator("#notification").getByText(text, { exact: true });
const pauseOverlay = (page) => page.locator("#overlay").getByText("Assessment Paused");
const clockSecs = async (page) => {
  const [h, m, s] = (await page.getByTestId("exam-clock-value").textContent()).split(":").map(Number);
  return h * 3600 + m * 60 + s;
};
const storedMeta = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("exam")));

/** Sign-in, the dashboard's paper, the briefing with its wait, Begin: the student is on the exam screen. */
async function enterExam(page, studentId, examTypeId, { beforeSignIn } = {}) {
  await page.goto(rig.app.url + "/");
  if (beforeSignIn) await beforeSignIn();
  await page.fill("#studentId", studentId);
  await page.fill("#password", "exam1234");
  await page.getByRole("button", { name: "Login", exact: true }).click();
  await page.waitForURL("**/dashboard");
  await page.locator("#notification").getByText("Exam info loaded successfully").waitFor();
  await skipExamGuide(page);
  await page.selectOption("select", examTypeId);
  await page.getByRole("button", { name: /Start Test|Resume Test/ }).click();
  await page.waitForURL("**/briefing");
  await page.locator(".briefing-confirm input").check();
  await page.waitForFunction(() => !document.querySelector(".briefing-begin")?.disabled, null, { timeout: 40000 });
  await page.click(".briefing-begin");
  await page.waitForURL("**/exam", { timeout: 15000 });
  await page.locator(".question-block").first().waitFor();
}

/**
 * The window hidden and shown again. Headless Chromium keeps every page visible whatever is done
 * to its window, so the document's visibility is set as the browser sets it and the events it
 * sends for a minimised window are sent: "blur" and "visibilitychange" going, "visibilitychange"
 * and "focus" coming back.
 */
async function hideAndShow(page) {
  await page.evaluate(async () => {
    const set = (state) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
      Object.defineProperty(document, "hidden", { configurable: true, get: () => state === "hidden" });
    };
    set("hidden");
    window.dispatchEvent(new Event("blur"));
    document.dispatchEvent(new Event("visibilitychange"));
    await new Promise((r) => setTimeout(r, 200));
    set("visible");
    document.dispatchEvent(new Event("visibilitychange"));
    window.dispatchEvent(new Event("focus"));
  });
}

/** Moves through the pallet to the first written question; its editor is on the page after. */
async function goToWrittenQuestion(page) {
  const cells = page.locator(".pallet-cell");
  const count = await cells.count();
  for (let i = 0; i < count; i++) {
    await cells.nth(i).click();
    if (await writtenQuestionShown(page)) return;
  }
  assert.fail("the paper has no written question");
}

/** Moves through the pallet to the first objective question. */
async function goToObjective(page) {
  const cells = page.locator(".pallet-cell");
  for (let i = 0; i < (await cells.count()); i++) {
    await cells.nth(i).click();
    if (await page.locator(".question-block input[type=radio]").count()) return;
  }
  assert.fail("the paper has no objective question");
}

/** The killed server's process can hold its port a moment after the process it was started by ends. */
async function untilPortFree(port) {
  const free = () =>
    new Promise((resolve) => {
      const probe = createServer();
      probe.once("error", () => resolve(false));
      probe.listen(port, "127.0.0.1", () => probe.close(() => resolve(true)));
    });
  await waitUntil(free, `port ${port} free`);
}

async function waitUntil(condition, what, ms = 10000) {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe("the invigilator's orders on the exam screen", () => {
  it("receives no other session's row, pauses, resumes, extends, applies a pause made while the server was away, and hands in once", async () => {
    const watch = await watchedPage();
    const { page } = watch;
    try {
      // Bola's session of the same paper, begun behind the scenes, stands for the rest of the room.
      const bola = await signIn(rig.server.url, "CRA/2026/002");
      const started = await graphql(
        rig.server.url,
        "mutation($input: StartExamSessionInput!) { startExamSession(input: $input) { sessionId } }",
        { input: { exam: "exam-first-term-2026", examType: "type-paper-1", student: bola.student.id } },
        bola.token,
      );
      const other = started.startExamSession.sessionId;
      await enterExam(page, "CRA/2026/001", "type-paper-1");
      await graphql(rig.server.url, "mutation($input: BeginExamSessionInput!) { beginExamSession(input: $input) { status } }", { input: { sessionId: other } }, bola.token);
      const { sessionId } = await storedMeta(page);
      await waitUntil(() => watch.sent.some((p) => p.includes('"joinExamRoom",{"examTypeId":"type-paper-1"}')), "the room joined");

      // Another session's pause is not sent to this student at all, and this screen goes on.
      await invigilate(other, "pause");
      const running = await clockSecs(page);
      await waitUntil(async () => (await clockSecs(page)) < running, "the clock runs on");
      assert.equal(await pauseOverlay(page).count(), 0);
      await invigilate(other, "resume");

      // Pause: the overlay, and a clock standing still.
      await invigilate(sessionId, "pause");
      await pauseOverlay(page).waitFor();
      assert.ok(sessionRows(watch).length > 0, "this session's own rows arrive");
      assert.ok(sessionRows(watch).every((p) => p.includes(sessionId) && !p.includes(other)), "only this session's rows arrive");
      const held = await clockSecs(page);
      await page.waitForTimeout(2500);
      assert.equal(await clockSecs(page), held, "the clock stands still while paused");
      await page.screenshot({ path: `${SHOTS}exam-paused.png` });

      // Resume: the overlay goes with the notice, and the clock runs again.
      await invigilate(sessionId, "resume");
      await notice(page, "Your exam has been resumed.").waitFor();
      await pauseOverlay(page).waitFor({ state: "detached" });
      await waitUntil(async () => (await clockSecs(page)) < held, "the clock runs again");

      // Extension: exactly the seconds granted, on the clock and on the stored initial time.
      const metaBefore = await storedMeta(page);
      const clockBefore = await clockSecs(page);
      await invigilate(sessionId, "extend", { seconds: 120 });
      await notice(page, "The invigilator has extended your exam time.").waitFor();
      const clockAfter = await clockSecs(page);
      const metaAfter = await storedMeta(page);
      assert.equal(metaAfter.initialTime, metaBefore.initialTime + 120);
      assert.equal(metaAfter.time, Number(await page.evaluate(() => localStorage.getItem("time"))));
      // The readings straddle the extension by a second or two of ticking.
      assert.ok(clockAfter - clockBefore <= 120 && clockAfter - clockBefore >= 117, `${clockBefore} → ${clockAfter}`);

      // The server goes away; it comes back holding a pause made meanwhile that no broadcast carried,
      // and the channel, let through only after that, rejoins and the resync applies the pause.
      const joins = () => watch.sent.filter((p) => p.includes('"joinExamRoom"')).length;
      const resyncs = () => named(watch, "existingSession").filter((o) => !/responses/.test(o.query)).length;
      const [joinsBefore, resyncsBefore] = [joins(), resyncs()];
      await page.route(/\/socket-io\//, (route) => route.abort("connectionrefused"));
      await rig.server.stop({ signal: "SIGKILL" });
      const clockAtCut = await clockSecs(page);
      await untilPortFree(E2E_SERVER_PORT);
      rig.server = await startReferenceServer({ dbFile });
      await invigilate(sessionId, "pause");
      await page.waitForTimeout(3000);
      assert.equal(await pauseOverlay(page).count(), 0, "the pause arrived before the channel was back");
      assert.ok((await clockSecs(page)) < clockAtCut, "the clock ran on while the channel was down");
      const rowsAtReturn = sessionRows(watch).length;
      await page.unroute(/\/socket-io\//);
      await pauseOverlay(page).waitFor({ timeout: 30000 });
      await waitUntil(() => joins() === joinsBefore + 1, "joinExamRoom sent again");
      assert.equal(resyncs(), resyncsBefore + 1);
      assert.equal(sessionRows(watch).length, rowsAtReturn, "a broadcast carried the pause");
      await invigilate(sessionId, "resume");
      await notice(page, "Your exam has been resumed.").waitFor();

      // Hand-in by the invigilator, its row delivered twice: one submission, then the result.
      watch.repeat = /"studentExamSession".*"status":"SUBMITTED"/;
      await invigilate(sessionId, "submit");
      await page.waitForURL("**/result", { timeout: 20000 });
      assert.ok(watch.repeated >= 1, "the hand-in row was not delivered twice");
      await page.waitForTimeout(1000); // room for a second submission that must not come
      assert.equal(named(watch, "submitResponse").length, 1);
      const result = await page.evaluate(() => JSON.parse(localStorage.getItem("result")));
      assert.ok(Array.isArray(result.grades) && result.grades.length > 0, JSON.stringify(result));
      const row = (await sessionsOf("type-paper-1")).find((s) => s.sessionId === sessionId);
      assert.equal(row.status, "SUBMITTED");
    } finally {
      await watch.context.close();
    }
  });
});

describe("security violations on the exam screen", () => {
  it("counts hiding once as tab_switch, cancels a paste into the answer editor and counts it, opens no context menu", async () => {
    const watch = await watchedPage();
    const { page, context } = watch;
    try {
      await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: rig.app.url });
      await enterExam(page, "CRA/2026/002", "type-paper-1");
      const { sessionId } = await storedMeta(page);

      await hideAndShow(page);
      await notice(page, "Security violation detected: tab_switch. Violation #1").waitFor();
      await page.waitForTimeout(500); // room for a second report that must not come
      assert.deepEqual(reported(watch), ["tab_switch"]);

      await goToWrittenQuestion(page);
      const editor = page.locator(".ProseMirror");
      await editor.click();
      await page.keyboard.type("My own words.");
      await page.evaluate(() => navigator.clipboard.writeText("Copied from elsewhere."));
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "Copied from elsewhere.");
      await page.keyboard.press("Control+V");
      await notice(page, "Security violation detected: copy_paste. Violation #2").waitFor();
      assert.equal(await editor.innerText(), "My own words.");

      // A right click on the editor: the menu is refused, and nothing is counted.
      await page.evaluate(() => {
        window.menuRefused = null;
        window.addEventListener("contextmenu", (e) => (window.menuRefused = e.defaultPrevented));
      });
      await editor.click({ button: "right" });
      await waitUntil(() => page.evaluate(() => window.menuRefused !== null), "the context menu event");
      assert.equal(await page.evaluate(() => window.menuRefused), true);
      await page.waitForTimeout(500);
      assert.deepEqual(reported(watch), ["tab_switch", "copy_paste"]);
      await waitUntil(
        async () => (await sessionsOf("type-paper-1")).find((s) => s.sessionId === sessionId)?.violations === 2,
        "the server counted two violations",
      );
      // Paper 1 flags for review only at five: the exam goes on.
      assert.equal(new URL(page.url()).pathname, "/exam");
      assert.ok(named(watch, "saveExamSession").every((o) => !JSON.stringify(o.variables).includes("Copied from elsewhere.")));
    } finally {
      await context.close();
    }
  });

  it("hands in at the server's limit with the answer just given, and shows this session's result, not one stored before", async () => {
    const watch = await watchedPage();
    const { page, context } = watch;
    try {
      // The computer still holds an earlier paper's result (another student's, on a shared computer).
      const earlier = { grades: [{ id: "grade-earlier", attempts: 1, subject: { name: "earlier subject" }, percentage: 12, totalPoints: 10, totalQuestions: 5 }], review: [], timeTaken: 60 };
      await enterExam(page, "CRA/2026/004", "type-entrance", {
        beforeSignIn: () => page.evaluate((result) => localStorage.setItem("result", JSON.stringify(result)), earlier),
      });
      const { sessionId } = await storedMeta(page);
      // The entrance paper hands in at its third violation.
      for (let i = 1; i <= 2; i++) {
        await hideAndShow(page);
        await notice(page, `Security violation detected: tab_switch. Violation #${i}`).waitFor();
      }
      assert.equal(new URL(page.url()).pathname, "/exam");
      // An answer given just before the last violation, which no save has carried yet.
      await goToObjective(page);
      await page.locator(".question-block .cbt-radio label").last().click();
      const [answered] = Object.entries(await page.evaluate((id) => JSON.parse(localStorage.getItem(`unsavedAnswers:${id}`)), sessionId));
      const routesBefore = watch.routes.length;
      await hideAndShow(page);
      await waitUntil(() => watch.routes.slice(routesBefore).includes("/result"), "the result route", 15000);
      await page.waitForTimeout(1000); // room for a second hand-in that must not come
      assert.deepEqual(reported(watch), ["tab_switch", "tab_switch", "tab_switch"]);
      const row = (await sessionsOf("type-entrance")).find((s) => s.sessionId === sessionId);
      assert.deepEqual([row.status, row.violations], ["SUBMITTED", 3]);

      // One hand-in, through the screen's submission, carrying the answer; the server keeps it.
      const handIns = named(watch, "submitResponse");
      assert.equal(handIns.length, 1);
      const handedIn = handIns[0].variables.input.responses.flatMap((group) => group.answers.flat());
      assert.deepEqual(handedIn.find((r) => r.id === answered[0])?.answer, answered[1]);
      const { token } = await signIn(rig.server.url, "CRA/2026/004");
      const server = await graphql(
        rig.server.url,
        "query($id: ID!) { myExamResult(sessionId: $id) { grades { id subject { name } } } }",
        { id: sessionId },
        token,
      );
      // This session's result is the one stored and shown; the earlier one is gone.
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("result")));
      assert.deepEqual(stored.grades.map((g) => g.id), server.myExamResult.grades.map((g) => g.id));
      assert.notEqual(stored.grades[0].id, "grade-earlier");
      await page.locator(".result-main").waitFor();
      // The entrance paper's scores come out on a set date: withheld, not the earlier 12%.
      await page.getByText("Results will be released by your school administrator.").waitFor();
      assert.equal(await page.getByText(/earlier subject/i).count(), 0);
      await page.screenshot({ path: `${SHOTS}result-after-violation-limit.png` });
      assert.equal(await page.evaluate((id) => localStorage.getItem(`unsavedAnswers:${id}`), sessionId), null);
    } finally {
      await context.close();
    }
  });
});
