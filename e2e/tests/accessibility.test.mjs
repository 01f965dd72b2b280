// The WCAG 2.1 A and AA audit (axe-core in Chromium) of every screen and main state a student
// meets, walked once against the reference server: both sign-in forms, the exam guide, the
// dashboard, settings, my results, practice set-up and result, the briefing, the exam screen on
// both page layouts with its hand-in dialog, the calculator, the notes pad, the maths dialog, the
// pause overlay, the narrow layout, and the result with its review. One page and one sign-in go
// through it all, so the audit costs little more than the walk.
//
// Each case walks on when a screen fails and reports every screen's violations at its end, so one
// run shows all that is left to mend.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { auditPage, formatViolations } from "../lib/axe.mjs";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, skipExamGuide, toFirstEssay, toFirstQuestionWith } from "../lib/flows.mjs";
import { invigilate } from "../lib/invigilator.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();
let context;
let page;

before(async () => {
  await rig.ready;
  ({ context, page } = await openPage(rig.browser, { width: 1366, height: 768 }));
});
after(() => context?.close());

/** Audits what the page shows now as `screen`; adds a report to `failures` when axe finds anything. */
async function audit(screen, failures) {
  // Screens fade and slide in; axe reads colours as drawn, so wait for the movement to end.
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => (a.playState === "running" && a.effect?.getTiming().iterations !== Infinity ? a.finished : null)).filter(Boolean)).catch(() => {}));
  const violations = await auditPage(page);
  const name = screen.replace(/[^a-z0-9]+/gi, "-").toLowerCase();
  await page.screenshot({ path: `${SHOTS}a11y-${name}.png` });
  if (violations.length) failures.push(`${screen}:\n${formatViolations(violations)}`);
}

function assertClean(failures) {
  assert.equal(failures.length, 0, `WCAG 2.1 AA violations\n\n${failures.join("\n\n")}`);
}

/** The text of the element that has the focus. */
const focused = () => page.evaluate(() => document.activeElement?.textContent.trim());


async function toDashboard() {
  await page.goto(rig.app.url + "/dashboard");
  await page.locator('[data-screen="Dashboard"]').waitFor();
  await page.locator("select option", { hasText: "Paper 1" }).waitFor({ state: "attached" });
}

describe("WCAG 2.1 AA audit of every screen", () => {
  it("sign-in (both forms), the exam guide, dashboard, settings and my results", async () => {
    const failures = [];
    await page.goto(rig.app.url + "/");
    await page.locator("#studentId").waitFor();
    await audit("sign-in, student form", failures);
    await page.getByRole("button", { name: "I have an exam code instead" }).click();
    await page.locator("#examCode").waitFor();
    await audit("sign-in, exam code form", failures);
    await page.getByRole("button", { name: "Back to student login" }).click();

    // A wrong password shows its notice; the form with a notice is audited too.
    await page.fill("#studentId", "CRA/2026/001");
    await page.fill("#password", "not-the-password");
    await page.getByRole("button", { name: "Login", exact: true }).click();
    await page.locator("#notification .notice-error").waitFor();
    await audit("sign-in with a notice", failures);

    await page.fill("#password", "exam1234");
    await page.getByRole("button", { name: "Login", exact: true }).click();
    await page.waitForURL("**/dashboard");
    await page.locator("[data-guide]").waitFor();
    await audit("exam guide", failures);
    await skipExamGuide(page);
    await page.locator("select option", { hasText: "Paper 1" }).waitFor({ state: "attached" });
    await audit("dashboard", failures);

    await page.getByRole("link", { name: "Settings" }).click();
    await page.locator('[data-screen="Settings"]').waitFor();
    await page.locator(".settings-loading").waitFor({ state: "detached" });
    await audit("settings", failures);

    await toDashboard();
    await page.getByRole("link", { name: "My results" }).click();
    await page.locator(".my-results-row").first().waitFor();
    await audit("my results, list", failures);
    await page.locator('[data-session="session-history-midterm"]').click();
    await page.getByText("Review your answers", { exact: true }).waitFor();
    await audit("my results, one paper with its review", failures);
    assertClean(failures);
  });

  it("practice set-up, a generated practice and its result", async () => {
    const failures = [];
    await toDashboard();
    await page.getByRole("link", { name: /Generate a practice exam/ }).click();
    await page.getByRole("button", { name: "Generate practice exam" }).waitFor();
    await audit("practice set-up", failures);
    await page.getByLabel("Number of questions").fill("0");
    await page.getByRole("button", { name: "Generate practice exam" }).click();
    await page.getByRole("alert").first().waitFor();
    await audit("practice set-up with an error", failures);
    await page.getByLabel("Number of questions").fill("3");
    await page.getByRole("button", { name: "Generate practice exam" }).click();
    await page.waitForURL("**/exam");
    await page.locator(".question-block").first().waitFor();
    await page.locator(".question-options .cbt-radio label").first().click();
    await page.getByRole("button", { name: "Submit", exact: true }).click();
    await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
    await page.waitForURL("**/practice-result");
    await page.locator(".practice-review-card").first().waitFor();
    await audit("practice result", failures);
    await page.getByRole("button", { name: "Exit" }).click();
    await page.waitForURL("**/dashboard");
    assertClean(failures);
  });

  it("Paper 1, one question per page: briefing, exam, hand-in dialog, tools, maths dialog, pause, narrow window, result", async () => {
    const failures = [];
    await toDashboard();
    await enterPaper(page, "Paper 1", { beforeBegin: () => audit("briefing", failures) });
    await audit("exam, one question per page", failures);

    await page.getByRole("button", { name: "Submit", exact: true }).click();
    await page.locator(".status-card").waitFor();
    await audit("exam, hand-in dialog open", failures);
    await page.locator(".status-card").getByRole("button", { name: "Cancel" }).click();
    await page.locator(".status-card").waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Open Calculator" }).click();
    await page.getByRole("region", { name: "Scientific Calculator" }).waitFor();
    await audit("exam, calculator open", failures);
    await page.getByRole("button", { name: "Open Notes" }).click();
    await page.getByRole("region", { name: "Notes" }).waitFor();
    await audit("exam, calculator and notes open", failures);
    await page.getByRole("button", { name: "Close Notes", exact: true }).click();
    await page.getByRole("button", { name: "Close Calculator", exact: true }).click();
    await page.getByRole("region", { name: "Notes" }).waitFor({ state: "detached" });
    await page.getByRole("region", { name: "Scientific Calculator" }).waitFor({ state: "detached" });

    // Options that are formulas alone are named by what the typesetter draws.
    await toFirstQuestionWith(page, ".question-options label [data-latex]", "option drawn as a formula");
    await page.locator(".question-options label [data-latex] .katex").first().waitFor();
    await audit("exam, options drawn as formulas", failures);

    await toFirstEssay(page);
    await audit("exam, written question", failures);
    await page.locator(".question-block .ProseMirror").click();
    await page.keyboard.type("x");
    await page.getByRole("button", { name: "Square root, power, fraction…" }).first().click();
    const maths = page.getByRole("dialog", { name: "Insert maths" });
    await maths.waitFor();
    await audit("exam, maths dialog", failures);
    await maths.getByRole("tab", { name: "Structures" }).click();
    await audit("exam, maths dialog, structures tab", failures);
    await maths.getByRole("button", { name: "Cancel" }).click();
    await maths.waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Flag this question" }).first().click();
    await audit("exam, flag panel open", failures);
    await page.getByRole("button", { name: "Cancel" }).first().click();

    const { sessionId } = await page.evaluate(() => JSON.parse(localStorage.getItem("exam")));
    await invigilate(rig.server.url, sessionId, "pause");
    const paused = page.locator("#overlay").getByText("Assessment Paused");
    await paused.waitFor();
    await audit("exam, paused", failures);
    await invigilate(rig.server.url, sessionId, "resume");
    await paused.waitFor({ state: "detached" });

    await page.setViewportSize({ width: 640, height: 800 });
    await audit("exam, narrow window", failures);
    await page.setViewportSize({ width: 1366, height: 768 });

    await page.getByRole("button", { name: "Submit", exact: true }).click();
    await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
    await page.waitForURL("**/result");
    await page.locator('[data-screen="Result"]').waitFor();
    await page.evaluate(() => document.fonts.ready);
    assert.match(await focused(), /^You have successfully completed|^Your response has been submitted/);
    await audit("result", failures);
    assertClean(failures);
  });

  it("Paper 2, the whole section on one page, with the hand-in dialog", async () => {
    const failures = [];
    await toDashboard();
    await enterPaper(page, "Paper 2");
    // Arriving from the briefing, the focus is on the first question's heading.
    assert.equal(await focused(), "Question 1");
    await audit("exam, whole section per page", failures);

    // The hand-in dialog from the keyboard: it takes the focus, Tab stays on its buttons, and
    // Cancel gives the focus back to Submit.
    await page.getByRole("button", { name: "Submit", exact: true }).focus();
    await page.keyboard.press("Enter");
    await page.locator(".status-card").waitFor();
    await audit("exam, whole section, hand-in dialog open", failures);
    const inCard = () => page.evaluate(() => Boolean(document.activeElement?.closest(".status-card")));
    for (const key of ["Tab", "Tab", "Shift+Tab", "Tab"]) {
      assert.ok(await inCard(), `the focus left the dialog before ${key}`);
      await page.keyboard.press(key);
    }
    assert.ok(await inCard());
    await page.locator(".status-card").getByRole("button", { name: "Cancel" }).focus();
    await page.keyboard.press("Enter");
    await page.locator(".status-card").waitFor({ state: "detached" });
    assert.equal(await focused(), "Submit");
    assertClean(failures);
  });
});
