// What many browser tests do on the way to the screen they test.
import assert from "node:assert/strict";
import { graphql, signIn } from "./graphql.mjs";

/**
 * Closes the exam guide with "Skip" when it lies over the screen. It is drawn with the student
 * record that a sign-in stores, so once the next screen has drawn it is there or it will not come.
 */
export async function skipExamGuide(page) {
  const guide = page.locator("[data-guide]");
  if ((await guide.count()) === 0) return;
  await guide.getByRole("button", { name: "Skip", exact: true }).click();
  await guide.waitFor({ state: "detached" });
}

/**
 * Signs a demo student in through the sign-in screen, waits for the dashboard's exam info and
 * closes the exam guide a student who has not seen it meets there.
 */
export async function signInThroughScreen(page, appUrl, studentId, password = "exam1234") {
  await page.goto(appUrl + "/");
  await page.fill("#studentId", studentId);
  await page.fill("#password", password);
  await page.getByRole("button", { name: "Login", exact: true }).click();
  await page.waitForURL("**/dashboard");
  await page.locator("#notification").getByText("Exam info loaded successfully").waitFor();
  await skipExamGuide(page);
}

/**
 * From the dashboard through the briefing and its countdown to the exam screen. Begin is pressed
 * again when the server answers that the briefing wait is not over (the button counts it down).
 */
export async function enterPaper(page, paperLabel, { beforeBegin } = {}) {
  await page.selectOption("select", { label: paperLabel });
  await page.getByRole("button", { name: /Start Test|Resume Test/ }).click();
  await page.waitForURL("**/briefing");
  await page.locator(".briefing-begin").waitFor();
  if (beforeBegin) await beforeBegin();
  await page.locator(".briefing-confirm input").check();
  for (let tries = 0; ; tries++) {
    await page.waitForFunction(() => !document.querySelector(".briefing-begin")?.disabled, null, { timeout: 40000 });
    await page.click(".briefing-begin");
    const outcome = await Promise.race([
      page.locator(".begin-countdown").waitFor().then(() => "counting"),
      page.getByRole("button", { name: /^Please wait \d+s…$/ }).waitFor().then(() => "waiting"),
    ]);
    if (outcome === "counting") break;
    assert.ok(tries < 2, "Begin kept being refused");
  }
  await page.waitForURL("**/exam", { timeout: 10000 });
  await page.locator(".question-block").first().waitFor();
}

/** The student's session on a paper as the server holds it: status, answers and violations counted. */
export async function serverSession(serverUrl, studentId, examType) {
  const { token, student } = await signIn(serverUrl, studentId);
  const data = await graphql(
    serverUrl,
    "query($t: ID!, $s: ID!) { existingSession(examType: $t, student: $s) { status violations responses { id answer } } }",
    { t: examType, s: student.id },
    token,
  );
  return data.existingSession;
}

/**
 * Whether the question shown is a written one. Its editor's code may still be on the way when the
 * question appears, so this waits for the editor: the caller can click and type straight after.
 */
export async function writtenQuestionShown(page) {
  if (!(await page.locator(".question-block .answer-pending, .question-block .rte-wrap").count())) return false;
  await page.locator(".question-block .ProseMirror").first().waitFor();
  return true;
}

/** Moves to the first written question through the pallet; its editor is ready after. */
export async function toFirstEssay(page) {
  const cells = page.locator(".pallet-cell");
  for (let i = 0; i < (await cells.count()); i++) {
    await cells.nth(i).click();
    if (await writtenQuestionShown(page)) return;
  }
  throw new Error("the paper has no written question");
}

/** Moves through the pallet to the first question showing `selector`; `what` names it in the error. */
export async function toFirstQuestionWith(page, selector, what) {
  const cells = page.locator(".pallet-cell");
  for (let i = 0; i < (await cells.count()); i++) {
    await cells.nth(i).click();
    if (await page.locator(selector).count()) return;
  }
  throw new Error(`the paper has no ${what}`);
}
