// Nothing typed is lost and a hand-in goes through over a bad connection: the reference server is
// stopped and started again under a running exam, the window is closed or the exam screen reloaded
// while it is away, and a hand-in meets a 502 before the server recovers.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { enterPaper, serverSession, signInThroughScreen, writtenQuestionShown } from "../lib/flows.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const dir = mkdtempSync(join(tmpdir(), "cbt-reliability-"));
const dbFile = join(dir, "exam.db");
const rig = useTestRig({ dbFile });
after(() => {
  rmSync(dir, { recursive: true, force: true });
});

const signInPage = (page, studentId) => signInThroughScreen(page, rig.app.url, studentId);

/** The answers as this computer holds them: its copy in local storage (question id → answer). */
const localAnswers = (page) =>
  page.evaluate(() => Object.fromEntries(JSON.parse(localStorage.getItem("responses") ?? "[]").flat(2).map((r) => [r.id, r.answer])));

/**
 * Answers the current question: its first option, or a line of text in its editor. Returns once
 * this computer's copy holds the answer (the page writes that copy once the typing pauses).
 */
async function answerHere(page, text) {
  const before = await localAnswers(page);
  const editor = await writtenQuestionShown(page);
  if (editor) {
    await page.locator(".ProseMirror").click();
    await page.keyboard.press("End");
    await page.keyboard.type(text);
  } else {
    await page.locator(".question-options .cbt-radio label").first().click();
  }
  await page.waitForFunction(
    ({ before, text }) =>
      JSON.parse(localStorage.getItem("responses") ?? "[]")
        .flat(2)
        .some((r) => typeof r.answer === "string" && r.answer !== (before[r.id] ?? null) && (text === null || r.answer.includes(text))),
    { before, text: editor ? text : null },
  );
}

const serverAnswers = (studentId, examType) => serverSession(rig.server.url, studentId, examType);

/** Waits until the server's copy holds exactly `expected` (question id → answer). */
async function untilServerHolds(studentId, examType, expected, timeoutMs = 45000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const session = await serverAnswers(studentId, examType);
    const held = Object.fromEntries(session.responses.map((r) => [r.id, r.answer]));
    const missing = Object.entries(expected).filter(([id, answer]) => held[id] !== answer);
    if (missing.length === 0) return held;
    assert.ok(Date.now() < deadline, `the server still lacks ${JSON.stringify(missing)}`);
    await new Promise((r) => setTimeout(r, 1000));
  }
}

describe("the server goes away in the middle of an exam", () => {
  it("keeps saving through the outage: afterwards the server holds every answer given", async () => {
    const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    try {
      await signInPage(page, "CRA/2026/001");
      await enterPaper(page, "Paper 1");
      await answerHere(page, "Before the outage.");
      await untilServerHolds("CRA/2026/001", "type-paper-1", await localAnswers(page));

      await rig.server.stop();
      for (let i = 0; i < 4; i++) {
        await page.getByRole("button", { name: "Next", exact: true }).click();
        await answerHere(page, `Typed while the server was away ${i}.`);
        // The student takes a while over each answer; debounced saves and retries fail meanwhile.
        await page.waitForTimeout(2500);
      }
      await page.waitForTimeout(8000);
      rig.server = await startReferenceServer({ dbFile });

      const expected = await localAnswers(page);
      assert.ok(Object.values(expected).filter(Boolean).length >= 4);
      const held = await untilServerHolds("CRA/2026/001", "type-paper-1", expected);
      assert.deepEqual(Object.keys(held).sort(), Object.keys(expected).sort(), "no answer duplicated or dropped");
    } finally {
      await context.close();
    }
  });

  it("puts back answers no save carried when the window was closed while the server was away", async () => {
    let context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
    let page = await context.newPage();
    let expected;
    try {
      await signInPage(page, "CRA/2026/002");
      await enterPaper(page, "Paper 1");
      await answerHere(page, "Saved normally.");
      await untilServerHolds("CRA/2026/002", "type-paper-1", await localAnswers(page));

      await rig.server.stop();
      await page.getByRole("button", { name: "Next", exact: true }).click();
      await answerHere(page, "Given during the outage.");
      expected = await localAnswers(page);
      // The computer restarts: the profile (local storage) survives, the page does not.
      const profile = await context.storageState();
      await context.close();
      rig.server = await startReferenceServer({ dbFile });
      context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 }, storageState: profile });
      page = await context.newPage();

      await signInPage(page, "CRA/2026/002");
      await enterPaper(page, "Paper 1");
      assert.deepEqual(await localAnswers(page), expected);
      await untilServerHolds("CRA/2026/002", "type-paper-1", expected);
      await page.waitForFunction(() => !Object.keys(localStorage).some((k) => k.startsWith("unsavedAnswers:")), null, {
        timeout: 30000,
      });
    } finally {
      await context.close();
    }
  });
});

describe("the exam screen is reloaded while the server is away", () => {
  it("sends the answers no save carried once the server is back, with nothing typed after", async () => {
    const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    try {
      await signInPage(page, "CRA/2026/001");
      await enterPaper(page, "Paper 2");
      await rig.server.stop();
      await answerHere(page, "Given during the outage.");
      const expected = await localAnswers(page);
      assert.ok(Object.values(expected).some(Boolean));
      // The reload's own last-moment save fails too: the server is still away.
      await page.reload();
      await page.locator(".question-options").first().waitFor();
      rig.server = await startReferenceServer({ dbFile });
      await untilServerHolds("CRA/2026/001", "type-paper-2", expected);
    } finally {
      await context.close();
    }
  });
});

describe("a hand-in meets a bad gateway", () => {
  it("is retried after 10 s and handed in once", async () => {
    const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    try {
      await signInPage(page, "CRA/2026/004");
      await enterPaper(page, "Entrance Paper");
      let refused = 0;
      let handedIn = 0;
      await page.route("**/graphql", async (route) => {
        const body = route.request().postData() ?? "";
        if (body.includes("submitResponse")) {
          if (refused === 0) {
            refused += 1;
            await route.fulfill({ status: 502, body: "Bad gateway" });
            return;
          }
          handedIn += 1;
        }
        await route.continue();
      });
      // The page's timers now move only when the test says so.
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000);
      await page.getByRole("button", { name: "Submit", exact: true }).click();
      await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
      await page.locator(".status-card").getByText("Retrying submission in 10 seconds…").waitFor();
      await page.clock.runFor(5000);
      await page.locator(".status-card").getByText("Retrying submission in 5 seconds…").waitFor();
      await page.clock.runFor(5000);
      await page.waitForURL("**/result", { timeout: 15000 });
      assert.deepEqual([refused, handedIn], [1, 1]);
      assert.equal((await serverAnswers("CRA/2026/004", "type-entrance")).status, "SUBMITTED");
    } finally {
      await context.close();
    }
  });
});
