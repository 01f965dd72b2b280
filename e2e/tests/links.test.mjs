// Links during and after an exam, in Chromium with the desktop host's own bridge and link scripts
// and a stand-in behind them that records every open request. During the exam no road opens a
// link (the host is never asked, no new window appears, nothing counts as a violation) and the
// link's text stays editable; outside the exam the host opens links as before. The same sitting
// checks that the review shows a written answer exactly as typed, markup characters included.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { installFakeHost } from "../lib/fakeHostBridge.mjs";
import { enterPaper, signInThroughScreen, toFirstEssay } from "../lib/flows.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const SHOTS = new URL("../screenshots/", import.meta.url).pathname;
const ADDRESS = "https://example.org/";
const OPEN = "plugin:opener|open_url";

const rig = useTestRig();

/** Places a link to `ADDRESS` as the server's content would bring one, in `selector`. */
const placeLink = (page, selector, { target } = {}) =>
  page.locator(selector).first().evaluate(
    (box, [address, target]) => {
      const link = document.createElement("a");
      link.href = address;
      link.id = "probe-link";
      link.textContent = "a link in the content";
      if (target) link.target = target;
      box.append(link);
    },
    [ADDRESS, target],
  );

describe("links", () => {
  it("open nothing during the exam, open through the host outside it, and the review shows the answer as typed", async () => {
    const { context, page } = await openPage(rig.browser);
    const host = await installFakeHost(page);
    const violations = [];
    page.on("request", (request) => {
      if (request.method() === "POST" && request.url().endsWith("/graphql") && request.postData()?.includes("reportViolation")) {
        violations.push(request.postData());
      }
    });
    const windows = [];
    context.on("page", (opened) => windows.push(opened.url()));
    try {
      await signInThroughScreen(page, rig.app.url, "CRA/2026/001");

      // Before the exam: a link meant for a new window goes to the host, as it always has.
      await placeLink(page, '[data-screen="Dashboard"]', { target: "_blank" });
      await page.click("#probe-link");
      await page.waitForFunction((op) => window.__fakeHost.calls.some((c) => c.cmd === op), OPEN);
      assert.deepEqual(await host.calls(OPEN), [{ url: ADDRESS }]);

      await enterPaper(page, "Paper 1");
      await toFirstEssay(page);
      const editor = page.locator(".ProseMirror");
      await editor.click();
      // A typed web address followed by a space becomes a link; the markup characters are text.
      await page.keyboard.type("see https://example.org now, a<b & c > d &lt;script&gt;");
      const answerLink = editor.locator(`a[href="${ADDRESS.slice(0, -1)}"]`);
      await answerLink.waitFor();

      for (const [name, options] of [
        ["a click", {}],
        ["a Ctrl+click", { modifiers: ["Control"] }],
        ["a Shift+click", { modifiers: ["Shift"] }],
        ["a middle click", { button: "middle" }],
      ]) {
        await answerLink.click(options);
        // The click's own handling is done when the page has answered a task queued after it.
        await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
        assert.deepEqual(await host.calls(OPEN), [{ url: ADDRESS }], `${name} on the answer's link reached the host`);
      }

      // The link's text can still be edited: a click places the caret inside it.
      await answerLink.click();
      await page.keyboard.type("ZZ");
      assert.match(await answerLink.textContent(), /ZZ/);
      await page.keyboard.press("Backspace");
      await page.keyboard.press("Backspace");
      assert.equal(await answerLink.textContent(), "https://example.org");

      // A focused link in the question's content: Enter and Ctrl+Enter open nothing either.
      await placeLink(page, ".question-text", { target: "_blank" });
      for (const key of ["Enter", "Control+Enter", "Shift+Enter"]) {
        await page.focus("#probe-link");
        await page.keyboard.press(key);
        await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
        assert.deepEqual(await host.calls(OPEN), [{ url: ADDRESS }], `${key} on a focused link reached the host`);
      }
      await page.locator("#probe-link").click({ modifiers: ["Control"] });
      await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
      assert.deepEqual(await host.calls(OPEN), [{ url: ADDRESS }]);

      assert.equal(new URL(page.url()).pathname, "/exam");
      assert.deepEqual(windows, [], "a new window was opened");
      assert.deepEqual(violations, [], "opening a link counted as a violation");
      await page.screenshot({ path: SHOTS + "exam-answer-with-link.png" });

      // Hand in, then the review: the answer exactly as typed, and its link opens again.
      await page.locator(".pallet-cell.current.answered").waitFor();
      await page.getByRole("button", { name: "Submit", exact: true }).click();
      await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
      await page.waitForURL("**/result");
      const answer = page.locator(".review-block").filter({ hasText: "Your answer" }).filter({ hasText: "see " }).locator(".text");
      await answer.waitFor();
      assert.equal((await answer.textContent()).trim(), "see https://example.org now, a<b & c > d &lt;script&gt;");
      assert.equal(await answer.locator("script").count(), 0);
      await answer.screenshot({ path: SHOTS + "result-review-answer-as-typed.png" });
      await answer.locator("a").click({ modifiers: ["Control"] });
      await page.waitForFunction((op) => window.__fakeHost.calls.filter((c) => c.cmd === op).length === 2, OPEN);
      assert.deepEqual(await host.calls(OPEN), [{ url: ADDRESS }, { url: ADDRESS }]);
    } finally {
      await context.close();
    }
  });
});
