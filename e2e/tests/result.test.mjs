// The result screen and the answer review in a real browser, from results the reference server
// answered to a hand-in: scores, withheld scores, hidden answers, a marked second attempt, the
// filters, the narrow layout, and one result handed in live against the server.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { formulasDrawn } from "../lib/formulas.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";
import { SITTINGS, sitAndHandIn } from "../fixtures/results/handIn.mjs";

const fixture = (name) => JSON.parse(readFileSync(new URL(`../fixtures/results/${name}.json`, import.meta.url), "utf8"));

const COMPLETED = "You have successfully completed your exam. This is how you performed.";
const SUBMITTED =
  "Your response has been submitted successfully. For details on your performance, kindly reach out to your school administrator.";
const WITHHELD = "Your exam has been submitted successfully. Results will be released by your school administrator.";

// Seen the exam guide already, so it does not lie over the screens under test.
const student = {
  id: "student-ada",
  hasSeenExamGuide: true,
  firstName: "Ada",
  lastName: "Okafor",
  sex: "female",
  dob: "2013-04-17",
  department: "junior",
  class: { class: { class: 1 } },
  school: { name: "Crestfield Academy", educationSystem: { classes: ["JSS 1", "JSS 2", "JSS 3"] } },
};

/** The meta the dashboard writes for first-term Paper 1, after the briefing's set-up. */
const grading = (fields = {}) => ({
  name: "first term examination 2026",
  type: "paper 1",
  examId: "exam-first-term-2026",
  examTypeId: "type-paper-1",
  settings: {
    grading: { releaseMode: "IMMEDIATE", showScore: true, showCorrectAnswers: true, showStudentAnswers: true, ...fields },
  },
});

const rig = useTestRig({ server: false });

/** Opens "/result" with a signed-in student, `meta` and `result` stored, as after a hand-in. */
async function showResult(result, meta = grading(), { width = 1280, height = 800 } = {}) {
  const storage = { token: "t0k3n", student: JSON.stringify(student), exam: JSON.stringify(meta), result: JSON.stringify(result) };
  const { context, page } = await openPage(rig.browser, { width, height, storage, origin: rig.app.url });
  await page.goto(rig.app.url + "/result");
  await page.locator('[data-screen="Result"]').waitFor();
  // Formulas are drawn after placing; let the fonts settle before reading sizes or taking shots.
  await page.evaluate(() => document.fonts.ready);
  return { context, page };
}

const gradeRows = (page) =>
  page.locator(".grade-rows tbody tr").evaluateAll((rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.textContent.trim())),
  );
const tabs = (page) => page.getByRole("tab").evaluateAll((all) => all.map((t) => [t.textContent, t.getAttribute("aria-selected")]));
const outcomes = (page) => page.locator(".review-card").evaluateAll((cards) => cards.map((c) => c.dataset.outcome));

/** A tall window, so the whole of the scrolling result area fits one screenshot. */
const TALL = { width: 1280, height: 3400 };

describe("result screen", () => {
  it("shows the scores: overall figure weighted by marks, a row per subject, badges and footer", async () => {
    const { context, page } = await showResult(fixture("paper1-scores"));
    try {
      await page.getByText(COMPLETED, { exact: true }).waitFor();
      // Mathematics 37.5 % of 16 marks and English 50 % of 4: 8 of 20 marks, 40 %, not 44 %.
      assert.equal((await page.locator(".grade-summary .grade-overall").textContent()).trim(), "40%");
      assert.equal(await page.locator(".grade-summary .grade-badge").getAttribute("data-grade"), "F");
      assert.deepEqual(await gradeRows(page), [
        ["Mathematics", "6", "16", "37.5%", "F"],
        ["English Language", "4", "4", "50%", "C"],
      ]);
      assert.deepEqual(
        await page.locator(".grade-rows th").evaluateAll((ths) => ths.map((th) => th.textContent)),
        ["Subject", "Questions", "Points", "Score", "Grade"],
      );
      const badge = await page.locator(".grade-rows .grade-badge").nth(1).evaluate((b) => getComputedStyle(b).backgroundColor);
      assert.equal(badge, "rgb(217, 119, 6)");
      await page.getByText("Attempt 1 · Your answers are listed below.", { exact: true }).waitFor();
      // The notice layer is not drawn here and nothing leads back to the exam or the dashboard.
      assert.equal(await page.locator("#notification > *, #overlay > *").count(), 0);
      assert.equal(await page.getByRole("link").count(), 0);
      assert.equal(await page.getByRole("button", { name: "Logout" }).count(), 1);
      await page.screenshot({ path: SHOTS + "result-scores-1280.png" });
    } finally {
      await context.close();
    }
  });

  it("a marked second attempt: 60 % overall (B), the footer names attempt 2", async () => {
    const { context, page } = await showResult(fixture("second-attempt-marked"));
    try {
      assert.equal((await page.locator(".grade-summary .grade-overall").textContent()).trim(), "60%");
      assert.equal(await page.locator(".grade-summary .grade-badge").getAttribute("data-grade"), "B");
      await page.getByText("Attempt 2 · Your answers are listed below.", { exact: true }).waitFor();
      const essay = page.locator('.review-card:has-text("Simplify")');
      assert.equal(await essay.getAttribute("data-outcome"), "right");
      assert.equal((await essay.locator(".review-marks").textContent()).trim(), "4/6 marks");
      await essay.getByText("Marker's comment", { exact: true }).waitFor();
      await essay.getByText("What a good answer covers", { exact: true }).waitFor();
      await essay.screenshot({ path: SHOTS + "result-review-marked-essay.png" });
    } finally {
      await context.close();
    }
  });

  it("withheld scores: only the release message, no table and no review", async () => {
    const { context, page } = await showResult(fixture("entrance-withheld"), {
      ...grading({ releaseMode: "SCHEDULED", showCorrectAnswers: false }),
      name: "2027 entrance examination",
    });
    try {
      await page.getByText(WITHHELD, { exact: true }).waitFor();
      assert.equal(await page.locator(".grade-rows").count(), 0);
      assert.equal(await page.locator(".grade-summary").count(), 0);
      assert.equal(await page.getByText("Review your answers").count(), 0);
      await page.screenshot({ path: SHOTS + "result-withheld-1280.png" });
    } finally {
      await context.close();
    }
  });

  it("with showScore off: the submitted message and the review without marks", async () => {
    const { context, page } = await showResult(fixture("score-hidden"), grading({ showScore: false }), TALL);
    try {
      await page.getByText(SUBMITTED, { exact: true }).waitFor();
      assert.equal(await page.getByText(COMPLETED).count(), 0);
      assert.equal(await page.locator(".grade-table").count(), 0);
      await page.getByText("Review your answers", { exact: true }).waitFor();
      assert.equal(await page.locator(".review-marks").count(), 0);
      await page.screenshot({ path: SHOTS + "result-score-hidden.png" });
    } finally {
      await context.close();
    }
  });

  it("without a handed-in result the student is sent to the dashboard", async () => {
    const storage = { token: "t0k3n", student: JSON.stringify(student), exam: JSON.stringify(grading()), result: "[]" };
    const { context, page } = await openPage(rig.browser, { storage, origin: rig.app.url });
    try {
      await page.goto(rig.app.url + "/result");
      await page.locator('[data-screen="Dashboard"]').waitFor();
      assert.equal(new URL(page.url()).pathname, "/dashboard");
      assert.equal(await page.locator('[data-screen="Result"]').count(), 0);
    } finally {
      await context.close();
    }
  });

  it("a back step or a reload leaves the student on the result", async () => {
    const { context, page } = await showResult(fixture("paper1-scores"));
    try {
      await page.goBack();
      await page.waitForTimeout(300);
      assert.equal(new URL(page.url()).pathname, "/result");
      await page.reload();
      await page.locator('[data-screen="Result"]').waitFor();
      await page.getByText(COMPLETED, { exact: true }).waitFor();
    } finally {
      await context.close();
    }
  });

  it("below 600 pixels the student panel moves above the result; at 1280 it stands to its left", async () => {
    for (const [width, above] of [
      [599, true],
      [1280, false],
    ]) {
      const { context, page } = await showResult(fixture("paper1-scores"), grading(), { width, height: 900 });
      try {
        const panel = await page.locator(".student-details").boundingBox();
        const area = await page.locator(".result-main").boundingBox();
        if (above) {
          assert.ok(panel.y + panel.height <= area.y + 1, `panel ${JSON.stringify(panel)} above area ${JSON.stringify(area)}`);
          assert.ok(Math.abs(panel.width - width) < 20, "the panel takes the whole width");
          // Nothing may stick out sideways on a narrow window.
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
          assert.equal(overflow, 0);
          await page.screenshot({ path: SHOTS + "result-scores-599.png" });
          await page.locator(".grade-table").scrollIntoViewIfNeeded();
          await page.screenshot({ path: SHOTS + "result-scores-599-table.png" });
        } else {
          assert.ok(panel.x + panel.width <= area.x + 1, `panel ${JSON.stringify(panel)} left of area ${JSON.stringify(area)}`);
        }
      } finally {
        await context.close();
      }
    }
  });
});

describe("answer review", () => {
  it("shows every outcome with its pill and edge, and filters by outcome with counts", async () => {
    const { context, page } = await showResult(fixture("paper1-scores"), grading(), TALL);
    try {
      assert.deepEqual(await tabs(page), [
        ["All10", "true"],
        ["Wrong2", "false"],
        ["Correct5", "false"],
        ["Not answered2", "false"],
        ["Waiting for teacher1", "false"],
      ]);
      assert.deepEqual([...new Set(await outcomes(page))].sort(), ["pending", "right", "unanswered", "wrong"]);
      for (const [outcome, pill, edge] of [
        ["right", "Correct", "rgb(22, 163, 74)"],
        ["wrong", "Wrong", "rgb(220, 38, 38)"],
        ["unanswered", "Not answered", "rgb(217, 119, 6)"],
        ["pending", "Waiting for your teacher to mark", "rgb(37, 99, 235)"],
      ]) {
        const card = page.locator(`.review-card[data-outcome="${outcome}"]`).first();
        assert.equal((await card.locator(".review-pill").textContent()).trim(), pill);
        assert.equal(await card.evaluate((c) => getComputedStyle(c).borderLeftColor), edge);
      }
      // Two subject papers of two sections each: group and section titles.
      assert.deepEqual(
        await page.locator(".review-group-title, .review-section-title").evaluateAll((hs) => hs.map((h) => h.textContent)),
        ["Mathematics - Objective", "Section A", "Section B", "English Language - General Paper", "Comprehension", "Notice"],
      );
      // A wrong choice: the student's option red with "Your answer", the right one green.
      const wrong = page.locator('.review-card[data-outcome="wrong"]').first();
      assert.equal(await wrong.locator(".review-option-wrong .review-tag-mine").count(), 1);
      assert.equal(await wrong.locator(".review-option-right .review-tag-right").count(), 1);
      // Options that are formulas alone: only the chosen one carries the tags, not every option.
      const formula = page.locator('.review-card:has-text("Solve for")');
      assert.equal(await formula.getAttribute("data-outcome"), "right");
      assert.equal(await formula.locator(".review-tag-mine").count(), 1);
      assert.equal(await formula.locator(".review-tag-right").count(), 1);
      await formulasDrawn(page);
      assert.equal(await formula.locator(".review-option-mine.review-option-right .katex").count(), 1);
      assert.equal(await formula.locator(".review-option-wrong").count(), 0);
      const blankFormula = page.locator('.review-card:has-text("Evaluate")');
      assert.equal(await blankFormula.getAttribute("data-outcome"), "unanswered");
      assert.equal(await blankFormula.locator(".review-tag-right").count(), 1);
      assert.equal(await blankFormula.locator(".review-tag-mine").count(), 0);
      await page.screenshot({ path: SHOTS + "result-review-all.png" });

      await page.getByRole("tab", { name: /^Wrong/ }).click();
      assert.deepEqual(await outcomes(page), ["wrong", "wrong"]);
      assert.equal(await page.getByRole("tab", { name: /^Wrong/ }).getAttribute("aria-selected"), "true");
      await page.getByRole("tab", { name: /^Waiting for teacher/ }).click();
      assert.deepEqual(await outcomes(page), ["pending"]);
      // One group of one section left: no titles.
      assert.equal(await page.locator(".review-group-title, .review-section-title").count(), 0);
      await page.getByRole("tab", { name: /^Not answered/ }).click();
      assert.deepEqual(await outcomes(page), ["unanswered", "unanswered"]);
      await page.locator(".answer-review").screenshot({ path: SHOTS + "result-review-unanswered.png" });
    } finally {
      await context.close();
    }
  });

  it("with correct answers hidden: only All and Not answered, answered cards carry no pill", async () => {
    const { context, page } = await showResult(fixture("answers-hidden"), grading({ showCorrectAnswers: false }), TALL);
    try {
      assert.deepEqual(await tabs(page), [
        ["All10", "true"],
        ["Not answered2", "false"],
        ["Waiting for teacher1", "false"],
      ]);
      const answered = page.locator('.review-card[data-outcome="answered"]');
      assert.equal(await answered.count(), 7);
      assert.equal(await answered.locator(".review-pill").count(), 0);
      assert.equal(await page.locator(".review-tag-right, .review-option-wrong").count(), 0);
      assert.equal(await page.getByText("Explanation", { exact: true }).count(), 0);
      await page.getByText("Attempt 1 · Your answers are listed below.", { exact: true }).waitFor();
      await page.screenshot({ path: SHOTS + "result-review-answers-hidden.png" });
    } finally {
      await context.close();
    }
  });
});

describe("a result handed in against the reference server", () => {
  let server;
  before(async () => {
    // Its own port: this screen sends nothing to the server, so it need not be the UI's.
    server = await startReferenceServer({ port: Number(process.env.CBT_E2E_RESULT_PORT || 4538) });
  });
  after(async () => {
    await server?.stop();
  });

  it("shows what submitResponse answered, and the fixtures keep its shape", async () => {
    const { result } = await sitAndHandIn(server.url, SITTINGS.paper1);
    const keys = (o) => Object.keys(o).sort();
    const stored = fixture("paper1-scores");
    assert.deepEqual(keys(result), keys(stored));
    assert.deepEqual(keys(result.grades[0]), keys(stored.grades[0]));
    assert.deepEqual(keys(result.review[0]), keys(stored.review[0]));
    assert.deepEqual(
      result.grades.map((g) => [g.subject.name, g.percentage, g.totalPoints, g.totalQuestions]),
      stored.grades.map((g) => [g.subject.name, g.percentage, g.totalPoints, g.totalQuestions]),
    );

    const { context, page } = await showResult(result);
    try {
      assert.deepEqual(
        (await gradeRows(page)).map((row) => row.slice(0, 4)),
        result.grades.map((g) => [g.subject.name, String(g.totalQuestions), String(g.totalPoints), `${g.percentage}%`]),
      );
      assert.equal(await page.locator(".review-card").count(), result.review.length);
      const pending = result.review.filter((r) => r.pending).length;
      assert.equal(await page.locator('.review-card[data-outcome="pending"]').count(), pending);
    } finally {
      await context.close();
    }
  });
});
