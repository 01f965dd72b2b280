// The whole road with the keyboard alone, against the reference server: sign in, the exam guide,
// choose a paper, the briefing, a choice, a flag, the pallet, the invigilator's pause, a written
// answer with every tab of the maths dialog, the calculator and the notes pad, the hand-in dialog,
// the result and the logout question; then Paper 2, whose sections stand whole on one page, with
// a true/false question and the step to the next section. Every step reaches its control with Tab
// (or Shift+Tab, or the arrow keys inside a group) and checks that the control shows a focus ring;
// dialogs must hold the focus while open and give it back when they close. No mouse event is sent.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { focusState } from "../lib/focus.mjs";
import { writtenQuestionShown } from "../lib/flows.mjs";
import { invigilate } from "../lib/invigilator.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

/** The focused element as the test reads it: a short description, and whether a ring shows. */
const focusedState = (page) => page.evaluate(focusState);

/**
 * Presses Tab (Shift+Tab with `back`) until `wanted` (a page function of the focused element)
 * holds; every element passed on the way must show its focus ring. Fails after `max` presses,
 * which is also what a key trap would look like.
 */
async function tabTo(page, wanted, { back = false, max = 80, what = String(wanted) } = {}) {
  const seen = [];
  for (let i = 0; i < max; i++) {
    await page.keyboard.press(back ? "Shift+Tab" : "Tab");
    const state = await focusedState(page);
    seen.push(state.at);
    if (state.at !== "body") assert.ok(state.ring, `no visible focus on ${state.at}`);
    if (await page.evaluate(wanted)) return state;
  }
  throw new Error(`Tab never reached ${what}; passed ${seen.slice(-15).join(" → ")}`);
}

const focusIs = (selector) => new Function(`return Boolean(document.activeElement?.matches(${JSON.stringify(selector)}))`);
const focusWithin = (selector) => new Function(`return Boolean(document.activeElement?.closest(${JSON.stringify(selector)}))`);
const focusNamed = (name) =>
  new Function(`const el = document.activeElement; return (el?.getAttribute("aria-label") || el?.textContent.trim()) === ${JSON.stringify(name)};`);

/** Tab and Shift+Tab a few times inside an open dialog: the focus must stay inside it. */
async function assertHoldsFocus(page, selector) {
  for (const key of ["Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
    await page.keyboard.press(key);
    assert.ok(await page.evaluate(focusWithin(selector)), `${key} left ${selector}`);
    assert.ok((await focusedState(page)).ring, `no visible focus inside ${selector}`);
  }
}

/** A page at 1366 × 768 on which any pointer event marks `window.__pointerUsed`. */
async function keyboardPage() {
  const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
  await page.addInitScript(() => {
    for (const type of ["mousedown", "pointerdown"]) window.addEventListener(type, (e) => e.isTrusted && (window.__pointerUsed = true), true);
  });
  return { context, page };
}

/** Signs the demo student in from the sign-in screen; the exam guide, when it comes, holds the focus and Skip closes it. */
async function signIn(page) {
  await page.goto(rig.app.url + "/");
  await page.locator("#studentId").waitFor();
  await tabTo(page, focusIs("#studentId"));
  await page.keyboard.type("CRA/2026/001");
  await tabTo(page, focusIs("#password"));
  await page.keyboard.type("exam1234");
  await page.keyboard.press("Enter");
  await page.waitForURL("**/dashboard");
  await page.locator("#notification").getByText("Exam info loaded successfully").waitFor();
  if (await page.locator("[data-guide]").count()) {
    await page.waitForFunction(() => document.activeElement?.closest("[data-guide]"));
    await assertHoldsFocus(page, "[data-guide]");
    await tabTo(page, focusNamed("Skip"), { max: 10 });
    await page.keyboard.press("Enter");
    await page.locator("[data-guide]").waitFor({ state: "detached" });
  }
}

/** From the dashboard to the exam screen: the paper chosen with the arrow keys, the briefing passed. */
async function enterPaper(page, paper) {
  await tabTo(page, focusIs("select"));
  for (let i = 0; i < 5 && (await page.evaluate(() => document.activeElement.selectedOptions[0]?.textContent)) !== paper; i++) {
    await page.keyboard.press("ArrowDown");
  }
  assert.equal(await page.evaluate(() => document.activeElement.selectedOptions[0]?.textContent), paper);
  // The start button waits for the paper's session to be looked up.
  await page.getByRole("button", { name: /Start Test|Resume Test/ }).and(page.locator(":enabled")).waitFor();
  await tabTo(page, () => /Start Test|Resume Test/.test(document.activeElement?.textContent ?? ""));
  await page.keyboard.press("Enter");
  await page.waitForURL("**/briefing");

  // The briefing: its heading has the focus; the confirmation box, then Begin (pressed again
  // while the server still counts the briefing wait down).
  await page.locator(".briefing-begin").waitFor();
  await tabTo(page, focusIs(".briefing-confirm input"));
  await page.keyboard.press("Space");
  for (let tries = 0; ; tries++) {
    await page.waitForFunction(() => !document.querySelector(".briefing-begin")?.disabled, null, { timeout: 40000 });
    if (!(await page.evaluate(focusIs(".briefing-begin")))) await tabTo(page, focusIs(".briefing-begin"));
    await page.keyboard.press("Enter");
    const outcome = await Promise.race([
      page.locator(".begin-countdown").waitFor().then(() => "counting"),
      page.getByRole("button", { name: /^Please wait \d+s…$/ }).waitFor().then(() => "waiting"),
    ]);
    if (outcome === "counting") break;
    assert.ok(tries < 2, "Begin kept being refused");
  }
  await page.waitForURL("**/exam", { timeout: 15000 });
  await page.locator(".question-block").first().waitFor();
  assert.equal((await focusedState(page)).name, "Question 1", "the exam screen's heading has the focus");
}

/** Hands in from the exam screen: the card holds the focus; its Submit hands in; the result reads out. */
async function handIn(page) {
  await tabTo(page, focusIs(".exam-submit"));
  await page.keyboard.press("Enter");
  await page.locator(".status-card").waitFor();
  await assertHoldsFocus(page, ".status-card");
  await tabTo(page, () => document.activeElement?.matches(".status-main"), { max: 3 });
  await page.keyboard.press("Enter");
  await page.waitForURL("**/result");
  await page.locator('[data-screen="Result"]').waitFor();
  assert.match((await focusedState(page)).name, /^You have successfully completed|^Your response has been submitted/);
}

describe("the keyboard alone", () => {
  it("signs in, sits Paper 1, reads the result and logs out without the mouse", async () => {
    const { context, page } = await keyboardPage();
    try {
      await signIn(page);
      await enterPaper(page, "Paper 1");

      // A choice with the keyboard: Tab to the options, Space picks the one with the focus.
      await tabTo(page, focusIs(".question-options input[type=radio]"));
      await page.keyboard.press("Space");
      await page.locator(".pallet-cell.answered").first().waitFor();
      // The auto-advance question, when asked, is a dialog of its own: answered from the keyboard.
      const prompt = page.locator(".auto-advance-prompt");
      await page.waitForFunction(() => document.querySelector(".auto-advance-prompt") || document.querySelector(".question-number")?.textContent.trim() === "Question 2");
      if (await prompt.isVisible().catch(() => false)) {
        await page.waitForFunction(() => document.activeElement?.closest(".auto-advance-prompt"));
        await page.keyboard.press("Enter");
        await prompt.waitFor({ state: "detached" });
      }

      // Moved on by itself, the screen gives the focus to the new question's heading.
      await page.locator(".question-number", { hasText: "Question 2" }).waitFor();
      assert.equal((await focusedState(page)).name, "Question 2");
      // Flag the question shown: its panel's field takes the focus; Submit flag sends it.
      await tabTo(page, focusNamed("Flag this question"));
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.activeElement?.matches(".flag-panel textarea"));
      await page.keyboard.type("The options repeat.");
      await tabTo(page, focusNamed("Submit flag"), { max: 3 });
      await page.keyboard.press("Enter");
      await page.locator("#notification").getByText("flagged for your teacher").waitFor();
      const flaggedCell = await page.evaluate(() => [...document.querySelectorAll(".pallet-cell")].find((c) => /flagged/.test(c.getAttribute("aria-label")))?.getAttribute("aria-label"));
      assert.match(flaggedCell ?? "", /^Question \d+, (answered|not answered), flagged$/);

      // The pallet: Tab to the first written question's cell; Enter goes there.
      await tabTo(page, focusIs(".pallet-cell"));
      for (let i = 0; i < 20 && !(await writtenQuestionShown(page)); i++) {
        await tabTo(page, focusIs(".pallet-cell:not(.current)"), { max: 3 });
        await page.keyboard.press("Enter");
      }
      assert.equal(await page.locator(".question-block .ProseMirror").count(), 1, "no written question reached through the pallet");

      // The invigilator pauses: the veil takes the focus and keeps it, and gives it back to the
      // pallet cell on resuming.
      const { sessionId } = await page.evaluate(() => JSON.parse(localStorage.getItem("exam")));
      const cell = await page.evaluate(() => document.activeElement.getAttribute("aria-label"));
      await invigilate(rig.server.url, sessionId, "pause");
      await page.waitForFunction(() => document.activeElement?.matches(".pause-veil"));
      for (const key of ["Tab", "Shift+Tab", "Enter", "Space"]) {
        await page.keyboard.press(key);
        assert.ok(await page.evaluate(() => document.activeElement?.matches(".pause-veil")), `${key} left the pause veil`);
      }
      await invigilate(rig.server.url, sessionId, "resume");
      await page.locator(".pause-veil").waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), cell, "the focus did not come back from the pause");

      // The answer editor, then the maths dialog from its toolbar; Escape in the formula box
      // closes it and the focus comes back to the toolbar button.
      await tabTo(page, focusIs(".question-block .ProseMirror"), { back: true });
      await page.keyboard.type("Working: ");
      await tabTo(page, focusNamed("Square root, power, fraction…"), { back: true });
      await page.keyboard.press("Enter");
      const maths = page.getByRole("dialog", { name: "Insert maths" });
      await maths.waitFor();
      await page.waitForFunction(() => document.activeElement?.closest('[aria-label="Insert maths"]'));
      await assertHoldsFocus(page, '[aria-label="Insert maths"]');
      // Every tab: the arrow keys move along the tab row, Tab enters the tab's panel, and a
      // symbol pressed with Enter goes into the formula, which takes the focus. The way back to the
      // tab row crosses no other text box, since the box last in focus is where symbols go.
      const tabs = await page.locator('[aria-label="Insert maths"] [role="tab"]').allTextContents();
      await tabTo(page, focusIs('[role="tab"][aria-selected="true"]'), { max: 80 });
      for (const [i, tab] of tabs.entries()) {
        if (i > 0) await page.keyboard.press("ArrowRight");
        const on = await page.evaluate(() => document.activeElement.matches('[role="tab"][aria-selected="true"]') && document.activeElement.textContent);
        assert.equal(on, tab, `the ${tab} tab was not chosen; the focus is on ${(await focusedState(page)).at}`);
        await tabTo(page, focusWithin('[role="tabpanel"]'), { max: 1, what: `the ${tab} panel` });
        const symbol = await page.evaluate(focusIs(".mm-sym"));
        if (symbol) {
          const before = await page.inputValue("#mm-formula");
          await page.keyboard.press("Enter");
          assert.notEqual(await page.inputValue("#mm-formula"), before, `Enter on the ${tab} tab's first symbol`);
          assert.ok(await page.evaluate(focusIs("#mm-formula")));
        }
        await tabTo(page, focusIs('[role="tab"][aria-selected="true"]'), { back: !symbol, max: 10 });
      }
      await tabTo(page, focusIs("#mm-formula"), { max: 80 });
      await page.keyboard.press("Control+a");
      await page.keyboard.type("x^2");
      await page.keyboard.press("Control+Enter");
      await maths.waitFor({ state: "detached" });
      await page.waitForFunction(() => document.activeElement?.closest(".question-block"));
      assert.match(await page.locator(".question-block .ProseMirror").innerHTML(), /data-latex="x\^2"/);

      // The calculator and the notes pad: opened and closed from their header buttons.
      for (const [tool, region] of [["Calculator", "Scientific Calculator"], ["Notes", "Notes"]]) {
        await tabTo(page, focusNamed(`Open ${tool}`), { back: true });
        await page.keyboard.press("Enter");
        await page.getByRole("region", { name: region }).waitFor();
        await tabTo(page, tool === "Calculator" ? focusWithin(".calc-keys") : focusIs('[aria-label="Notes"] .ProseMirror'));
        if (tool === "Calculator") {
          await page.keyboard.type("6*7");
          await page.keyboard.press("Enter");
          assert.equal(await page.getByTestId("calc-result").textContent(), "42");
        } else {
          await page.keyboard.type("rough work");
        }
        await tabTo(page, focusNamed(`Close ${region} window`), { back: true, max: 200 });
        await page.keyboard.press("Enter");
        await page.getByRole("region", { name: region }).waitFor({ state: "detached" });
        assert.notEqual((await focusedState(page)).at, "body", `closing the ${tool} dropped the focus`);
      }

      await handIn(page);
      await page.screenshot({ path: `${SHOTS}keyboard-result.png` });

      // Logging out with answers no save carried asks first: the question holds the focus, Cancel
      // (its default) gives it back to Logout, and "Log out anyway" signs out.
      await page.evaluate(() => localStorage.setItem("unsavedAnswers:sess-earlier", JSON.stringify({ q1: "B" })));
      const question = page.getByRole("alertdialog", { name: "Log out?" });
      await tabTo(page, focusNamed("Logout"), { back: true });
      for (const choice of ["Cancel", "Log out anyway"]) {
        await page.keyboard.press("Enter");
        await question.waitFor();
        assert.equal((await focusedState(page)).name, "Cancel");
        await assertHoldsFocus(page, ".logout-confirm-card");
        await tabTo(page, focusNamed(choice), { max: 2 });
        await page.keyboard.press("Enter");
        await question.waitFor({ state: "detached" });
        if (choice === "Cancel") assert.equal((await focusedState(page)).name, "Logout", "Cancel did not give the focus back to Logout");
      }
      await page.waitForURL((u) => new URL(u).pathname === "/");
      assert.equal(await page.evaluate(() => window.__pointerUsed ?? false), false, "a pointer event reached the page");
    } finally {
      await page.screenshot({ path: `${SHOTS}keyboard-last.png` }).catch(() => {});
      await context.close();
    }
  });

  it("sits Paper 2, a whole section to a page, with a true/false question, without the mouse", async () => {
    const { context, page } = await keyboardPage();
    try {
      await signIn(page);
      await enterPaper(page, "Paper 2");

      // Section A's questions stand on one page: Tab reaches each question's options in turn and
      // Space picks the one with the focus. The true/false question's choice then moves to the
      // other answer with the arrow keys, as in any group of radio buttons.
      const questions = await page.locator(".exam-section-page > li").count();
      for (let q = 1; q <= questions; q++) {
        const options = `.exam-section-page > li:nth-child(${q}) .question-options`;
        await tabTo(page, focusWithin(options), { what: `question ${q}'s options` });
        await page.keyboard.press("Space");
        const type = await page.locator(`.exam-section-page > li:nth-child(${q}) .question-faint`).first().textContent();
        if (type === "TRUE_FALSE") {
          const first = await page.evaluate(() => document.activeElement.value);
          await page.keyboard.press("ArrowDown");
          const second = await page.evaluate(() => document.activeElement.checked && document.activeElement.value);
          assert.deepEqual([first, second].sort(), ["False", "True"]);
        }
        await page.locator(`.pallet-cell[aria-label^="Question ${q}, answered"]`).first().waitFor();
      }
      assert.ok(await page.locator('.exam-section-page .question-faint:text-is("TRUE_FALSE")').count(), "the section had no true/false question");

      // The next section (no way back on this paper): its written answers on one page.
      await tabTo(page, focusNamed("Next section"));
      await page.keyboard.press("Enter");
      await page.locator('.exam-section-tabs [aria-selected="true"]', { hasText: "Section C" }).waitFor();
      await tabTo(page, focusIs(".question-block .ProseMirror"), { back: true });
      await page.keyboard.type("Light, water and carbon dioxide.");
      await page.screenshot({ path: `${SHOTS}keyboard-paper-2.png` });

      await handIn(page);
      assert.equal(await page.evaluate(() => window.__pointerUsed ?? false), false, "a pointer event reached the page");
    } finally {
      await page.screenshot({ path: `${SHOTS}keyboard-last.png` }).catch(() => {});
      await context.close();
    }
  });
});
