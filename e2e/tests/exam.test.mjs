// The road of one exam in a real browser against the reference server: dashboard, briefing with its
// wait, countdown, the exam screen, answers reaching the server, reloads, and the hand-in.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, serverSession, signInThroughScreen, writtenQuestionShown } from "../lib/flows.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const SHOTS = new URL("../screenshots/", import.meta.url).pathname;

const rig = useTestRig();

async function openSignedIn(studentId, { width = 1280, height = 800 } = {}) {
  const { context, page } = await openPage(rig.browser, { width, height });
  const sent = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/graphql") && r.method() === "POST") sent.push(JSON.parse(r.postData()));
  });
  await signInThroughScreen(page, rig.app.url, studentId);
  return { context, page, sent };
}

/** Into the exam; on the way, a reload of the briefing must show the stored briefing without the server. */
async function startPaper(page, sent, paperLabel, shot) {
  await enterPaper(page, paperLabel, {
    beforeBegin: async () => {
      if (shot) await page.screenshot({ path: `${SHOTS}${shot}` });
      const before = sent.length;
      await page.reload();
      await page.locator(".briefing-begin").waitFor();
      assert.equal(sent.length, before, "a reload on the briefing sent GraphQL requests");
    },
  });
}

const serverAnswers = (studentId, examType) => serverSession(rig.server.url, studentId, examType);

describe("one question per page", () => {
  it("answers an option and an essay, keeps them over a reload, saves them and hands in", async () => {
    const { context, page, sent } = await openSignedIn("CRA/2026/001");
    try {
      await startPaper(page, sent, "Paper 1", "briefing-1280.png");
      await page.waitForTimeout(400);
      await page.screenshot({ path: `${SHOTS}exam-one-per-page-1280.png` });

      // An option: the pallet cell turns answered.
      const optionText = await page.locator(".question-options input[type=radio]").first().getAttribute("value");
      await page.locator(".question-options .cbt-radio label").first().click();
      // The first question's cell: a first answer may move on to the next question by itself.
      await page.locator(".pallet-cell").first().and(page.locator(".answered")).waitFor();

      // An essay: find the first written question through the pallet.
      const cells = page.locator(".pallet-cell");
      const count = await cells.count();
      let essayAt = -1;
      for (let i = 0; i < count && essayAt < 0; i++) {
        await cells.nth(i).click();
        if (await writtenQuestionShown(page)) essayAt = i;
      }
      assert.ok(essayAt >= 0, "the paper has a written question");
      await page.locator(".ProseMirror").click();
      await page.keyboard.type("Photosynthesis makes sugar.");
      await page.locator(".pallet-cell.current.answered").waitFor();

      // A reload at once, while the last keystrokes are still fresh, comes back to the same paper
      // and every answer.
      const paperBefore = await page.evaluate(() => localStorage.getItem("questions"));
      await page.reload();
      await page.locator(".question-block").first().waitFor();
      assert.equal(await page.evaluate(() => localStorage.getItem("questions")), paperBefore);
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("responses")).flat(2));
      assert.ok(stored.some((r) => r.answer === "<p>Photosynthesis makes sugar.</p>"), JSON.stringify(stored));
      assert.ok(stored.some((r) => r.answer === optionText));
      assert.equal(await page.locator(".pallet-cell.answered").count(), 2);

      // The debounced save brings the server's copy up to date.
      const deadline = Date.now() + 15000;
      let session;
      for (;;) {
        session = await serverAnswers("CRA/2026/001", "type-paper-1");
        const answers = session.responses.map((r) => r.answer ?? "");
        if (answers.some((a) => a.includes("Photosynthesis makes sugar.")) && answers.includes(optionText)) break;
        assert.ok(Date.now() < deadline, `the server never got the answers: ${JSON.stringify(session.responses)}`);
        await new Promise((r) => setTimeout(r, 500));
      }

      // Hand in: unanswered questions are owed, so the card asks first.
      await page.getByRole("button", { name: "Submit", exact: true }).click();
      await page.locator(".status-card").getByText(/You still have \d+ unanswered questions\. Submit anyway\?/).waitFor();
      await page.screenshot({ path: `${SHOTS}exam-submit-warning.png` });
      await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
      await page.waitForURL("**/result");
      const result = await page.evaluate(() => JSON.parse(localStorage.getItem("result")));
      assert.ok(Array.isArray(result.grades) && result.grades.length > 0, JSON.stringify(result));
      assert.equal((await serverAnswers("CRA/2026/001", "type-paper-1")).status, "SUBMITTED");
    } finally {
      await context.close();
    }
  });
});

describe("whole-section page without going back", () => {
  it("shows the section on one page, the elective notice, and moves by sections", async () => {
    const { context, page, sent } = await openSignedIn("CRA/2026/002");
    try {
      await startPaper(page, sent, "Paper 2");
      assert.equal(await page.getByRole("button", { name: "Previous section" }).count(), 0);
      assert.ok((await page.locator(".exam-section-page > li").count()) > 1);
      await page.screenshot({ path: `${SHOTS}exam-whole-section-1280.png` });
      await page.setViewportSize({ width: 680, height: 900 });
      await page.waitForTimeout(300);
      await page.screenshot({ path: `${SHOTS}exam-whole-section-680.png`, fullPage: true });
      await page.setViewportSize({ width: 1280, height: 800 });

      const sectionTabs = page.locator(".exam-section-tabs .exam-tab");
      const firstSection = await sectionTabs.first().textContent();
      await page.getByRole("button", { name: "Next section" }).click();
      await page.waitForFunction(
        (name) => document.querySelector(".exam-section-tabs .exam-tab.current")?.textContent !== name,
        firstSection,
      );
      // Going back is off: the earlier section's tab is disabled.
      assert.equal(await sectionTabs.first().isDisabled(), true);
      await page.locator(".exam-elective").waitFor();
      assert.match(await page.locator(".exam-elective").textContent(), /^This section has \d+ elective questions — you only need to answer \d+; your best \d+ scores will count\.$/);
    } finally {
      await context.close();
    }
  });
});

describe("the answer box of a written question", () => {
  // A paper whose first question is answered by choice, so the editor's code is not needed to open
  // it; the second is written. The student is mid-exam on this computer.
  const question = (id, questionType, options) => ({ id, question: `<p>Question ${id}</p>`, options, questionType, points: 1, compulsory: true, section: "s1" });
  const paper = [{ id: "p1", paper: "general paper", subject: { id: "sub", name: "English" }, sections: [
    { id: "s1", name: "Section 1", instructions: "", questions: [question("q1", "MCQ", ["yes", "no"]), question("q2", "ESSAY", [])] },
  ] }];
  const storage = {
    token: "typing-at-once",
    student: JSON.stringify({ id: "st", firstName: "Ada", lastName: "Obi", school: { name: "School" } }),
    exam: JSON.stringify({ name: "Exam", type: "paper 1", sessionId: "typing-at-once", time: 3600, initialTime: 3600 }),
    time: "3600",
    questions: JSON.stringify(paper),
    responses: JSON.stringify([[[{ subjectId: "p1", sectionId: "s1", id: "q1", answer: "" }, { subjectId: "p1", sectionId: "s1", id: "q2", answer: "" }]]]),
  };

  it("is not editable while the editor's code is on its way, and takes every key typed the moment the editor shows", async () => {
    const { context, page } = await openPage(rig.browser, { storage, origin: rig.app.url });
    try {
      // The editor's code is held back until released, as on a slow computer.
      let release;
      const held = new Promise((resolve) => (release = resolve));
      await page.route(/\/static\/js\/TextEditor-[^/]*\.js$/, async (route) => {
        await held;
        await route.continue();
      });
      await page.goto(rig.app.url + "/exam");
      await page.locator(".question-options").waitFor();

      await page.locator(".pallet-cell").nth(1).click();
      const pending = page.locator(".question-block .answer-pending");
      await pending.waitFor();
      assert.equal(await pending.getAttribute("aria-busy"), "true");
      assert.equal(await page.locator(".question-block [contenteditable], .question-block textarea, .question-block input").count(), 0, "an input stood where the editor was loading");
      await page.screenshot({ path: `${SHOTS}exam-answer-box-pending.png` });

      release();
      const text = "Typed the moment the box appeared.";
      await page.locator(".question-block .ProseMirror").click();
      await page.keyboard.type(text);
      assert.equal(await page.locator(".question-block .ProseMirror").innerText(), text);
      const unsaved = await page.evaluate(() => localStorage.getItem("unsavedAnswers:typing-at-once"));
      assert.equal(JSON.parse(unsaved).q2, `<p>${text}</p>`);
      await page.screenshot({ path: `${SHOTS}exam-answer-box-ready.png` });
    } finally {
      await context.close();
    }
  });
});
