// A sign-in that ends in the middle of an exam, in a real browser against the reference server: the
// invigilator revokes the student's sign-in, the next save and the hand-in are refused, one sign-in
// prompt comes over the exam, and after the password the hand-in goes again and carries every
// answer, handed in once.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, serverSession, signInThroughScreen, writtenQuestionShown } from "../lib/flows.mjs";
import { E2E_ADMIN_TOKEN } from "../lib/referenceServer.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

async function revoke(sessionId) {
  const res = await fetch(`${rig.server.url}/invigilator/sessions/${sessionId}/revoke`, {
    method: "POST",
    headers: { authorization: `Bearer ${E2E_ADMIN_TOKEN}` },
  });
  assert.equal(res.status, 200, await res.text());
}

const clockSecs = async (page) => {
  const [h, m, s] = (await page.getByTestId("exam-clock-value").textContent()).split(":").map(Number);
  return h * 3600 + m * 60 + s;
};

/** Answers the first objective question after `from` in the pallet; gives its cell and the answer. */
async function answerObjective(page, from = 0) {
  const cells = page.locator(".pallet-cell");
  for (let i = from; i < (await cells.count()); i++) {
    await cells.nth(i).click();
    const options = page.locator(".question-options input[type=radio]");
    if (!(await options.count())) continue;
    const answer = await options.first().getAttribute("value");
    await page.locator(".question-options .cbt-radio label").first().click();
    // This question's cell: a first answer may move on to the next question by itself.
    await page.locator(".pallet-cell").nth(i).and(page.locator(".answered")).waitFor();
    return { at: i, answer };
  }
  throw new Error("no objective question left");
}

describe("a sign-in revoked during the exam", () => {
  it("asks for the password over the exam, then hands in every answer once", async () => {
    const { context, page } = await openPage(rig.browser);
    const graphqlAnswers = [];
    page.on("response", (response) => {
      if (!response.url().endsWith("/graphql") || response.request().method() !== "POST") return;
      const body = JSON.parse(response.request().postData() ?? "{}");
      graphqlAnswers.push({ operation: body.operationName, answer: response.json().catch(() => null) });
    });
    try {
      await signInThroughScreen(page, rig.app.url, "CRA/2026/001");
      await enterPaper(page, "Paper 1");
      const { sessionId } = await page.evaluate(() => JSON.parse(localStorage.getItem("exam")));
      const first = await answerObjective(page);

      const clockBefore = await clockSecs(page);
      await revoke(sessionId);

      // Answers given after the revocation: an option and a written answer.
      const second = await answerObjective(page, first.at + 1);
      const cells = page.locator(".pallet-cell");
      for (let i = 0; i < (await cells.count()); i++) {
        await cells.nth(i).click();
        if (await writtenQuestionShown(page)) break;
      }
      await page.locator(".ProseMirror").click();
      await page.keyboard.type("Typed after the sign-in ended.");
      await page.locator(".pallet-cell.current.answered").waitFor();
      const unsavedBefore = await page.evaluate((id) => localStorage.getItem(`unsavedAnswers:${id}`), sessionId);
      assert.ok(unsavedBefore?.includes("Typed after the sign-in ended."), unsavedBefore);

      // The hand-in straight away: the save before it and the hand-in itself are refused.
      await page.getByRole("button", { name: "Submit", exact: true }).click();
      await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
      const prompt = page.getByRole("dialog", { name: "Sign in again" });
      await prompt.waitFor();
      assert.equal(await page.getByRole("dialog").count(), 1, "one prompt for every refused request");
      assert.equal(await prompt.getByLabel("Student ID").inputValue(), "CRA/2026/001");
      assert.equal(await prompt.getByLabel("Student ID").getAttribute("readonly"), "");
      await page.screenshot({ path: `${SHOTS}sign-in-again-prompt.png` });

      // Behind the prompt the exam is as it was: the answers, the unsaved record, the clock (not
      // started again from the paper's full time).
      assert.equal(await page.evaluate((id) => localStorage.getItem(`unsavedAnswers:${id}`), sessionId), unsavedBefore);
      assert.ok((await clockSecs(page)) <= clockBefore, `the clock went back: ${await clockSecs(page)} > ${clockBefore}`);
      assert.equal(page.url().endsWith("/exam"), true);
      const given = await page.evaluate(() =>
        JSON.parse(localStorage.getItem("responses"))
          .flat(2)
          .filter((r) => r.answer)
          .map((r) => [r.id, r.answer]),
      );
      assert.equal(given.length, 3, JSON.stringify(given));

      await prompt.getByLabel("Password").fill("wrong-password");
      await prompt.getByRole("button", { name: "Sign in" }).click();
      await prompt.getByRole("alert").getByText("Incorrect student ID or password.").waitFor();
      await prompt.getByLabel("Password").fill("exam1234");
      await prompt.getByRole("button", { name: "Sign in" }).click();

      await page.waitForURL("**/result", { timeout: 20000 });
      const handIns = await Promise.all(graphqlAnswers.filter((a) => a.operation === "submitResponse").map((a) => a.answer));
      assert.deepEqual(
        handIns.map((answer) => (answer?.errors ? answer.errors[0].extensions.code : "ok")),
        ["UNAUTHENTICATED", "ok"],
      );
      const held = await serverSession(rig.server.url, "CRA/2026/001", "type-paper-1");
      assert.equal(held.status, "SUBMITTED");
      const onServer = new Map(held.responses.map((r) => [r.id, r.answer]));
      for (const [id, answer] of given) assert.equal(onServer.get(id), answer, `question ${id}`);
      assert.deepEqual(
        given.map(([, answer]) => answer).slice().sort(),
        [first.answer, second.answer, "<p>Typed after the sign-in ended.</p>"].sort(),
      );
      assert.equal(await page.evaluate((id) => localStorage.getItem(`unsavedAnswers:${id}`), sessionId), null);
    } finally {
      await context.close();
    }
  });
});
