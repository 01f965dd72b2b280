// Both practice roads in a real browser against the reference server, each with a real exam in
// progress beforehand: the tutorial (scored on this computer, nothing sent) and a practice
// paper compiled and scored by the server. Afterwards the real exam is found as it was, on this
// computer and on the server, and can be resumed.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, serverSession, signInThroughScreen } from "../lib/flows.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

const EXAM_KEYS = ["exam", "questions", "responses", "time", "result"];
const SERVER_PATHS = ["saveExamSession", "submitResponse", "reportViolation", "startExamSession", "beginExamSession"];

const examSection = (page) =>
  page.evaluate((keys) => Object.fromEntries(keys.map((k) => [k, localStorage.getItem(k)])), EXAM_KEYS);

/** Signs in, begins Paper 1 and answers its first question; resolves when the server holds the answer. */
async function realExamInProgress(studentId) {
  const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
  const sent = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/graphql") && r.method() === "POST") sent.push(JSON.parse(r.postData()).query);
  });
  await signInThroughScreen(page, rig.app.url, studentId);
  await enterPaper(page, "Paper 1");
  const optionText = await page.locator(".question-options input[type=radio]").first().getAttribute("value");
  await page.locator(".question-options .cbt-radio label").first().click();
  await page.locator(".pallet-cell.answered").first().waitFor();
  const deadline = Date.now() + 15000;
  for (;;) {
    const session = await serverSession(rig.server.url, studentId, "type-paper-1");
    if (session.responses.some((r) => r.answer === optionText)) break;
    assert.ok(Date.now() < deadline, "the server never got the real answer");
    await new Promise((r) => setTimeout(r, 400));
  }
  // Let the store's copy of the answers settle on disk before it is compared.
  await page.waitForFunction(() => localStorage.getItem("responses")?.includes('"answer":"') === true);
  // The window is opened again later, on the dashboard (a restart brings the student back there).
  await page.goto(rig.app.url + "/dashboard");
  await page.locator("#notification").getByText("Exam info loaded successfully").waitFor();
  return { context, page, sent, optionText, before: await examSection(page) };
}

/**
 * Goes to question `index` through the pallet (answering may move on by itself) and picks the
 * option reading `text`, or the first option when `text` is null.
 */
async function choose(page, index, text) {
  await page.locator(".pallet-cell").nth(index).click();
  const answered = await page.locator(".pallet-cell.answered").count();
  const options = page.locator(".question-options label");
  await (text == null ? options : options.filter({ hasText: text })).first().click();
  await page.waitForFunction((n) => document.querySelectorAll(".pallet-cell.answered").length === n, answered + 1);
}

/** The status card's Submit after Submit, as the screen asks when answers are owed. */
async function handIn(page) {
  await page.getByRole("button", { name: "Submit", exact: true }).click();
  await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
  await page.waitForURL("**/practice-result");
}

async function shoot(page, name) {
  for (const [width, height] of [[1366, 768], [600, 900]]) {
    await page.setViewportSize({ width, height });
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: `${SHOTS}${name}-${width}.png`, fullPage: true });
  }
  await page.setViewportSize({ width: 1366, height: 768 });
}

/** Exit, then the real exam is found as it was and resumes with its answer. */
async function exitAndResume(page, { before, optionText, studentId }) {
  await page.getByRole("button", { name: "Exit" }).click();
  await page.waitForURL("**/dashboard");
  assert.deepEqual(await examSection(page), before);
  assert.equal(await page.evaluate(() => localStorage.getItem("examBackupBeforePractice")), null);
  const session = await serverSession(rig.server.url, studentId, "type-paper-1");
  assert.equal(session.status, "ACTIVE");
  assert.ok(session.responses.some((r) => r.answer === optionText));
  await page.locator("select option", { hasText: "Paper 1" }).waitFor({ state: "attached" });
  await enterPaper(page, "Paper 1");
  await page.locator(".pallet-cell.answered").first().waitFor();
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("responses")).flat(2));
  assert.ok(stored.some((r) => r.answer === optionText), "the resumed exam lost its answer");
}

describe("practice with a real exam in progress", () => {
  it("the tutorial: reloaded half-way, handed in sending nothing, scored here, and Exit gives the exam back", async () => {
    const studentId = "CRA/2026/001";
    const { context, page, sent, optionText, before } = await realExamInProgress(studentId);
    try {
      await page.getByRole("link", { name: /Take the interface tutorial/ }).click();
      await page.waitForURL("**/exam");
      await page.locator(".question-block").first().waitFor();
      const fromHere = sent.length;
      assert.match(await page.locator(".exam-header").textContent(), /Practice Exam/);

      await choose(page, 0, "The countdown timer starts immediately");
      // A reload in the middle of practice comes back to practice, answer kept.
      await page.reload();
      await page.locator(".question-block").first().waitFor();
      assert.equal(await page.locator(".pallet-cell.answered").count(), 1);
      await choose(page, 1, "You must answer questions in reverse order");
      await handIn(page);

      assert.equal(await page.getByLabel("Score").textContent(), "33%");
      assert.equal(await page.locator(".practice-review-card").count(), 0);
      // Only the student's answering preferences are read, as on any exam screen; nothing is written.
      const operations = sent.slice(fromHere).map((q) => q.match(/^\s*(?:query|mutation)\s+(\w+)/)?.[1]);
      assert.deepEqual(operations.filter((o) => o !== "MyExamPreferences"), [], "the tutorial sent requests");
      await exitAndResume(page, { before, optionText, studentId });
    } finally {
      await context.close();
    }
  });

  it("a generated practice: set up, compiled and scored by the server, reviewed, and Exit gives the exam back", async () => {
    const studentId = "CRA/2026/002";
    const { context, page, sent, optionText, before } = await realExamInProgress(studentId);
    try {
      const resultsBefore = await myResults(studentId);
      await page.getByRole("link", { name: /Generate a practice exam/ }).click();
      await page.waitForURL("**/practice-setup");
      await page.getByRole("button", { name: "Generate practice exam" }).waitFor();
      await shoot(page, "practice-setup");

      await page.getByLabel("Number of questions").fill("0");
      await page.getByRole("button", { name: "Generate practice exam" }).click();
      await page.getByRole("alert").getByText("Number of questions must be between 1 and 100.").waitFor();
      await page.getByLabel("Number of questions").fill("3");
      await page.getByLabel("Subject").selectOption({ label: "Mathematics" });
      const fromHere = sent.length;
      await page.getByRole("button", { name: "Generate practice exam" }).click();
      await page.waitForURL("**/exam");
      await page.locator(".question-block").first().waitFor();

      // The questions are drawn at random; an option's stored value may be a formula's markup,
      // which is not the text the student sees, so the first option is taken by its place.
      await choose(page, 0, null);
      await handIn(page);
      await page.locator(".practice-review-card").first().waitFor();
      assert.equal(await page.locator(".practice-review-card").count(), 3);
      assert.match(await page.getByLabel("Score").textContent(), /^\d+(\.\d+)?%$/);
      await page.getByText("(no answer)").first().waitFor();
      await shoot(page, "practice-result");

      const operations = sent.slice(fromHere).map((q) => q.match(/^\s*(?:query|mutation)\s+(\w+)/)?.[1]);
      assert.deepEqual(operations.filter((o) => o !== "MyExamPreferences"), ["generatePracticeExam", "scorePracticeExam"]);
      assert.ok(!operations.some((o) => SERVER_PATHS.includes(o)));
      // Nothing of it reached the student's records.
      assert.deepEqual(await myResults(studentId), resultsBefore);
      await exitAndResume(page, { before, optionText, studentId });
    } finally {
      await context.close();
    }
  });
});

async function myResults(studentId) {
  const { graphql, signIn } = await import("../lib/graphql.mjs");
  const { token } = await signIn(rig.server.url, studentId);
  return (await graphql(rig.server.url, "query { myExamResults { sessionId percentage } }", {}, token)).myExamResults;
}
