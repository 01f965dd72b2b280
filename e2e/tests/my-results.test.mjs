// My results in a real browser against the reference server's demo history: a paper released with
// scores, one released with the scores hidden, one held until a date and one held with no date;
// each paper's page; a list that fails and is asked again; another student's and an unknown
// session id; and the way back to the dashboard.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { signInThroughScreen } from "../lib/flows.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

const HELD_NO_DATE = "Your school hasn't released the results yet.";
const SCORES_HIDDEN = "Your school doesn't show scores for this exam. Ask your teacher for your result.";

/** Signed in through the screen, with the operations the page sends recorded by name. */
async function signedIn(studentId, size = { width: 1366, height: 768 }) {
  const { context, page } = await openPage(rig.browser, size);
  const sent = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/graphql") && r.method() === "POST") sent.push(JSON.parse(r.postData()).query);
  });
  await signInThroughScreen(page, rig.app.url, studentId);
  return { context, page, count: (name) => sent.filter((q) => q.includes(`query ${name}`)).length };
}

const rows = (page) =>
  page.locator(".my-results-row").evaluateAll((all) =>
    all.map((row) => ({
      session: row.dataset.session,
      title: row.querySelector(".my-results-row-title").textContent,
      line: row.querySelector(".my-results-row-line").textContent,
      mark: row.querySelector(".my-results-score, .my-results-tag").textContent.trim(),
    })),
  );

describe("my results", () => {
  it("lists every handed-in paper fresh from the server, with the release of each, and opens each paper", async () => {
    const { context, page, count } = await signedIn("CRA/2026/001");
    try {
      await page.getByRole("link", { name: "My results" }).click();
      await page.waitForURL("**/my-results");
      await page.locator(".my-results-row").first().waitFor();
      const list = await rows(page);
      assert.deepEqual(
        list.map((r) => [r.session, r.title, r.mark]),
        [
          ["session-history-mock", "Mock Examination - Paper 1", "Not out yet"],
          ["session-history-ca2", "Continuous Assessment Test - Objective", "Not out yet"],
          ["session-history-quiz", "Spelling Quiz - Objective", "Released"],
          ["session-history-midterm", "Mid-term Test - Objective", "50%"],
        ],
      );
      assert.match(list[0].line, /^Handed in .+ · Results come out .+\.$/);
      assert.match(list[1].line, new RegExp(`^Handed in .+ · ${HELD_NO_DATE}$`));
      assert.match(list[2].line, /^Handed in [^·]+$/);
      assert.match(list[3].line, /^Handed in [^·]+$/);
      assert.equal(await page.locator(".my-results-tag-held svg").count(), 2, "the held tags carry the clock");
      await page.screenshot({ path: SHOTS + "my-results-list-1366.png" });
      assert.equal(count("MyExamResults"), 1);

      // Released with scores: the grade table and the review.
      await page.locator('[data-session="session-history-midterm"]').click();
      await page.waitForURL("**/my-results/session-history-midterm");
      await page.locator(".grade-table").waitFor();
      assert.equal(await page.locator(".my-results-title").textContent(), "Mid-term Test - Objective");
      assert.match(await page.locator(".my-results-paper-head .my-results-row-line").textContent(), /^Handed in .+/);
      assert.deepEqual(
        await page.locator(".grade-rows tbody tr").evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim()))),
        [["Mathematics", "2", "2", "50%", "C"]],
      );
      await page.getByText("Review your answers", { exact: true }).waitFor();
      assert.equal(await page.locator(".review-card").count(), 2);
      await page.screenshot({ path: SHOTS + "my-results-paper-scores-1366.png", fullPage: true });

      // Back to the list: asked from the server again.
      await page.getByRole("button", { name: "All my results" }).click();
      await page.waitForURL("**/my-results");
      await page.locator(".my-results-row").first().waitFor();
      assert.equal(count("MyExamResults"), 2);

      // Released, scores hidden: the box instead of the table, the review still shown.
      await page.locator('[data-session="session-history-quiz"]').click();
      await page.getByText(SCORES_HIDDEN, { exact: true }).waitFor();
      assert.equal(await page.locator(".grade-table").count(), 0);
      await page.getByText("Review your answers", { exact: true }).waitFor();
      await page.screenshot({ path: SHOTS + "my-results-paper-hidden-1366.png" });

      // Held until a date, and held with no date: the held text and " Check back later.", nothing else.
      for (const [session, pattern] of [
        ["session-history-mock", /^Results come out .+\. Check back later\.$/],
        ["session-history-ca2", new RegExp(`^${HELD_NO_DATE} Check back later\\.$`)],
      ]) {
        await page.goto(rig.app.url + "/my-results/" + session);
        await page.locator(".my-results-box").waitFor();
        assert.match(await page.locator(".my-results-box").textContent(), pattern);
        assert.equal(await page.locator(".grade-table, .answer-review").count(), 0);
      }
      await page.screenshot({ path: SHOTS + "my-results-paper-held-1366.png" });

      await page.getByRole("button", { name: "All my results" }).click();
      await page.getByRole("button", { name: "Back to dashboard" }).click();
      await page.waitForURL("**/dashboard");
      await page.locator('[data-screen="Dashboard"]').waitFor();
    } finally {
      await context.close();
    }
  });

  it("fits a 600 px window: the list and a paper's page", async () => {
    const { context, page } = await signedIn("CRA/2026/001", { width: 600, height: 900 });
    try {
      await page.goto(rig.app.url + "/my-results");
      await page.locator(".my-results-row").first().waitFor();
      await page.screenshot({ path: SHOTS + "my-results-list-600.png", fullPage: true });
      const overflow = await page.evaluate(() => [...document.querySelectorAll(".my-results-row")].some((r) => r.scrollWidth > r.clientWidth));
      assert.equal(overflow, false, "no row is wider than the window");
      await page.goto(rig.app.url + "/my-results/session-history-midterm");
      await page.locator(".grade-table").waitFor();
      await page.screenshot({ path: SHOTS + "my-results-paper-600.png", fullPage: true });
    } finally {
      await context.close();
    }
  });

  it("says so when nothing was handed in, and gives the not-found message for another student's or an unknown paper", async () => {
    const { context, page } = await signedIn("CRA/2026/002");
    try {
      await page.goto(rig.app.url + "/my-results");
      await page.getByText("You haven't handed in any exam papers yet.", { exact: true }).waitFor();
      for (const session of ["session-history-midterm", "no-such-session"]) {
        await page.goto(rig.app.url + "/my-results/" + session);
        await page.getByText("Result not found.", { exact: true }).waitFor();
        assert.equal(await page.locator(".grade-table, .answer-review").count(), 0);
      }
      await page.screenshot({ path: SHOTS + "my-results-not-found-1366.png" });
      await page.getByRole("button", { name: "All my results" }).click();
      await page.waitForURL("**/my-results");
    } finally {
      await context.close();
    }
  });

  it("shows a failed list request's message with Try again, which asks again", async () => {
    const { context, page } = await signedIn("CRA/2026/001");
    try {
      let refuse = true;
      await page.route("**/graphql", (route) =>
        refuse && route.request().postData()?.includes("query MyExamResults") ? route.abort("connectionrefused") : route.fallback(),
      );
      await page.goto(rig.app.url + "/my-results");
      await page.getByRole("button", { name: "Try again" }).waitFor();
      assert.notEqual((await page.locator(".my-results-failed p").textContent()).trim(), "");
      assert.equal(await page.locator(".my-results-row").count(), 0);
      await page.screenshot({ path: SHOTS + "my-results-failed-1366.png" });
      refuse = false;
      await page.getByRole("button", { name: "Try again" }).click();
      await page.locator(".my-results-row").first().waitFor();
      assert.equal(await page.locator(".my-results-row").count(), 4);
      assert.equal(await page.getByRole("button", { name: "Try again" }).count(), 0);
    } finally {
      await context.close();
    }
  });
});
