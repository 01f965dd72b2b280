// The exam guide in a real browser against the reference server: laid over the dashboard after a
// first sign-in and over the briefing after every code redemption, its steps, Skip, "Got it" with
// the server unreachable (sent when it answers again, also after a restart), "Try a practice
// exam", and never over a running exam.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { graphql, signIn } from "../lib/graphql.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

const TITLES = ["Welcome to the CBT exam", "Navigating questions", "Answering & flagging", "Timer & submitting", "Exam rules"];

/** The server's own record of whether the student has seen the guide. */
async function serverHasSeenGuide(studentId) {
  const { token } = await signIn(rig.server.url, studentId);
  const data = await graphql(rig.server.url, "query { myExamPreferences { skipTutorial } }", {}, token);
  return data.myExamPreferences.skipTutorial;
}

/** A page that records the GraphQL operations it sends, by field, and the console's warnings. */
async function openRecorded({ width = 1366, height = 768 } = {}) {
  const { context, page } = await openPage(rig.browser, { width, height });
  const sent = [];
  const warnings = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/graphql") && r.method() === "POST") sent.push(JSON.parse(r.postData()).query);
  });
  page.on("console", (m) => m.type() === "warning" && warnings.push(m.text()));
  const dismissals = () => sent.filter((q) => q.includes("dismissExamGuide")).length;
  return { context, page, sent, warnings, dismissals };
}

async function signInOnScreen(page, studentId) {
  await page.goto(rig.app.url + "/");
  await page.fill("#studentId", studentId);
  await page.fill("#password", "exam1234");
  await page.getByRole("button", { name: "Login", exact: true }).click();
  await page.waitForURL("**/dashboard");
  await page.locator("#notification").getByText("Exam info loaded successfully").waitFor();
}

const guide = (page) => page.locator("[data-guide]");
const title = (page) => guide(page).locator(".exam-guide-title").textContent();
const button = (page, name) => guide(page).getByRole("button", { name, exact: true });
const buttons = (page) => guide(page).getByRole("button").evaluateAll((all) => all.map((b) => b.textContent.trim()));
const storedStudent = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("student")));

describe("exam guide", () => {
  it("lies over the dashboard after a first sign-in; steps back and forth; Skip records it here and on the server", async () => {
    const { context, page, dismissals } = await openRecorded();
    try {
      await signInOnScreen(page, "CRA/2026/001");
      await guide(page).waitFor();
      assert.equal(await page.locator('[data-screen="Dashboard"]').count(), 1, "the dashboard is underneath");
      // A click on the dark backdrop does nothing.
      await page.mouse.click(10, 10);
      assert.equal(await title(page), TITLES[0]);
      assert.deepEqual(await buttons(page), ["Skip", "Next"], "no Back on the first step");
      await page.screenshot({ path: SHOTS + "guide-step1-1366.png" });

      for (let step = 1; step < TITLES.length; step++) {
        await button(page, "Next").click();
        assert.equal(await title(page), TITLES[step]);
        assert.equal(await guide(page).locator(".exam-guide-dot-current").count(), 1);
        assert.equal(await guide(page).locator(".exam-guide-dot").nth(step).getAttribute("class"), "exam-guide-dot exam-guide-dot-current");
        await page.screenshot({ path: SHOTS + `guide-step${step + 1}-1366.png` });
      }
      assert.deepEqual(await buttons(page), ["Try a practice exam", "Skip", "Back", "Got it"], "Got it instead of Next on the last step");

      // Back to the sample question: choosing "Lagos" marks it and is kept nowhere.
      await button(page, "Back").click();
      await button(page, "Back").click();
      assert.equal(await title(page), TITLES[2]);
      const storageBefore = await page.evaluate(() => JSON.stringify(localStorage));
      const sentBefore = dismissals();
      await guide(page).getByText("Lagos", { exact: true }).click();
      assert.equal(await guide(page).getByLabel("Lagos").isChecked(), true);
      assert.equal(await guide(page).getByLabel("Abuja").isChecked(), false);
      assert.equal(await page.evaluate(() => JSON.stringify(localStorage)), storageBefore);
      assert.equal(dismissals(), sentBefore);

      await button(page, "Skip").click();
      await guide(page).waitFor({ state: "detached" });
      assert.equal((await storedStudent(page)).hasSeenExamGuide, true);
      await page.waitForFunction(() => localStorage.getItem("examGuideDismissPending") === null);
      assert.equal(dismissals(), 1);
      assert.equal(await serverHasSeenGuide("CRA/2026/001"), true);

      // Restarting the application: not shown again.
      await page.reload();
      await page.locator('[data-screen="Dashboard"]').waitFor();
      await page.locator("#notification").getByText("Exam info loaded successfully").waitFor();
      assert.equal(await guide(page).count(), 0);
    } finally {
      await context.close();
    }
  });

  it("with the server unreachable, Got it closes it for good here and the dismissal reaches the server later, after a restart too", async () => {
    const { context, page, warnings, dismissals } = await openRecorded({ width: 600, height: 900 });
    try {
      await signInOnScreen(page, "CRA/2026/003");
      await guide(page).waitFor();
      await page.screenshot({ path: SHOTS + "guide-step1-600.png" });
      for (let step = 1; step < TITLES.length; step++) await button(page, "Next").click();
      await page.screenshot({ path: SHOTS + "guide-step5-600.png" });

      await context.setOffline(true);
      await button(page, "Got it").click();
      await guide(page).waitFor({ state: "detached" });
      await waitUntil(() => warnings.some((w) => w.startsWith("[ExamGuideGate] dismissExamGuide failed:")), "the failure's warning");
      assert.equal((await storedStudent(page)).hasSeenExamGuide, true);
      assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("examGuideDismissPending"))), (await storedStudent(page)).id);
      assert.equal(await serverHasSeenGuide("CRA/2026/003"), false);

      // The page is closed while still offline; the next start sends the dismissal.
      await page.close();
      await context.setOffline(false);
      const restarted = await context.newPage();
      const sentAgain = [];
      restarted.on("request", (r) => r.url().endsWith("/graphql") && sentAgain.push(r.postData()));
      await restarted.goto(rig.app.url + "/dashboard");
      await restarted.locator('[data-screen="Dashboard"]').waitFor();
      await restarted.waitForFunction(() => localStorage.getItem("examGuideDismissPending") === null);
      assert.equal(await restarted.locator("[data-guide]").count(), 0, "closed on this computer");
      assert.equal(sentAgain.filter((q) => q.includes("dismissExamGuide")).length, 1);
      assert.ok(dismissals() >= 1);
      assert.equal(await serverHasSeenGuide("CRA/2026/003"), true);
    } finally {
      await context.close();
    }
  });

  it("sends the dismissal as soon as the web view is back online", async () => {
    const { context, page, dismissals } = await openRecorded();
    try {
      await signInOnScreen(page, "CRA/2026/005");
      await guide(page).waitFor();
      await context.setOffline(true);
      await button(page, "Skip").click();
      await waitUntil(() => dismissals() === 1, "the first attempt");
      assert.equal(await serverHasSeenGuide("CRA/2026/005"), false);
      await context.setOffline(false);
      await page.waitForFunction(() => localStorage.getItem("examGuideDismissPending") === null);
      assert.equal(dismissals(), 2);
      assert.equal(await serverHasSeenGuide("CRA/2026/005"), true);
    } finally {
      await context.close();
    }
  });

  it("Try a practice exam dismisses it, records it and opens the practice route (the tutorial on the exam screen)", async () => {
    const { context, page, dismissals } = await openRecorded();
    try {
      await signInOnScreen(page, "CRA/2026/004");
      await guide(page).waitFor();
      for (let step = 1; step < TITLES.length; step++) await button(page, "Next").click();
      const routes = [];
      page.on("framenavigated", (frame) => frame === page.mainFrame() && routes.push(new URL(frame.url()).pathname));
      await button(page, "Try a practice exam").click();
      // The practice route sets the tutorial paper up and opens it on the exam screen.
      await page.waitForURL("**/exam");
      await page.locator('[data-screen="Exam"]').waitFor();
      assert.equal(routes[0], "/practice");
      assert.equal(await guide(page).count(), 0);
      await page.waitForFunction(() => localStorage.getItem("examGuideDismissPending") === null);
      assert.equal(dismissals(), 1);
      assert.equal(await serverHasSeenGuide("CRA/2026/004"), true);
    } finally {
      await context.close();
    }
  });

  it("lies over the briefing after every code redemption and at every start; dismissing it sends nothing", async () => {
    const { context, page, dismissals } = await openRecorded();
    try {
      await page.goto(rig.app.url + "/");
      await page.getByRole("button", { name: "I have an exam code instead" }).click();
      await page.fill("#examCode", "PAPER1-0002");
      await page.fill("#firstName", "Tunde");
      await page.fill("#lastName", "Bayo");
      await page.getByRole("button", { name: "Continue" }).click();
      await page.waitForURL("**/briefing");
      await guide(page).waitFor();
      await page.locator(".briefing-begin").waitFor();
      await page.screenshot({ path: SHOTS + "guide-over-briefing-1366.png" });
      await button(page, "Skip").click();
      await guide(page).waitFor({ state: "detached" });
      assert.equal(dismissals(), 0);
      assert.equal(await page.evaluate(() => localStorage.getItem("examGuideDismissPending")), null);

      await page.reload();
      await page.locator(".briefing-begin").waitFor();
      await guide(page).waitFor();
      await button(page, "Next").click();
      await button(page, "Skip").click();
      await guide(page).waitFor({ state: "detached" });
      assert.equal(dismissals(), 0);
    } finally {
      await context.close();
    }
  });

  it("is never laid over a running exam, not even for a code candidate at a restart", async () => {
    const student = { id: "candidate-x", firstName: "Tunde", lastName: "Bayo", isExternalCandidate: true, hasSeenExamGuide: false };
    const storage = { token: "t0k3n", student: JSON.stringify(student), exam: JSON.stringify({ name: "Mock exam" }) };
    const { context, page } = await openPage(rig.browser, { width: 1366, height: 768, storage, origin: rig.app.url });
    try {
      await page.goto(rig.app.url + "/exam");
      await page.locator('[data-screen="Exam"]').waitFor();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await guide(page).count(), 0);
      assert.equal(new URL(page.url()).pathname, "/exam");
    } finally {
      await context.close();
    }
  });
});

/** Waits for a condition of the test's own records, checked every 50 ms, for at most 10 s. */
async function waitUntil(check, what) {
  const deadline = Date.now() + 10_000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
