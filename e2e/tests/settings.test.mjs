// The settings screen and auto-advance against the reference server: choices saved to the
// student's record, a change made offline kept and sent once the server answers again, and the exam
// screen moving on after a first answer and asking once.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, signInThroughScreen } from "../lib/flows.mjs";
import { graphql, signIn } from "../lib/graphql.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();
// Guide already seen: no guide stands over the dashboard after sign-in.
const STUDENT = "CRA/2026/002";
const PREFS = "autoAdvance askAboutAutoAdvance skipTutorial";

async function serverPreferences() {
  const { token } = await signIn(rig.server.url, STUDENT);
  return (await graphql(rig.server.url, `{ myExamPreferences { ${PREFS} } }`, {}, token)).myExamPreferences;
}

async function setServerPreferences(input) {
  const { token } = await signIn(rig.server.url, STUDENT);
  const query = `mutation($i: ExamPreferencesInput!) { updateMyExamPreferences(input: $i) { ${PREFS} } }`;
  await graphql(rig.server.url, query, { i: input }, token);
}

async function waitForServer(field, value) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const prefs = await serverPreferences();
    if (prefs[field] === value) return prefs;
    assert.ok(Date.now() < deadline, `the server kept ${field} ${prefs[field]}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

const switchNamed = (page, name) => page.getByRole("switch", { name });
const AUTO = "Move to the next question after I choose an answer";
const ASK = "Ask me about this during exams";
const SKIP = "Skip the app's tutorial when I sign in";

describe("settings", () => {
  it("shows the server's choices, saves changes, and keeps an offline change until the server takes it", async () => {
    await rig.ready;
    await setServerPreferences({ autoAdvance: true, askAboutAutoAdvance: true, skipTutorial: true });
    const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
    try {
      await signInThroughScreen(page, rig.app.url, STUDENT);
      await page.getByRole("link", { name: "Settings" }).click();
      await page.waitForURL("**/settings");
      await page.getByRole("heading", { name: "Settings" }).waitFor();
      await page.getByText("Loading your settings…").waitFor({ state: "detached" });
      for (const name of [AUTO, ASK, SKIP]) assert.equal(await switchNamed(page, name).getAttribute("aria-checked"), "true", name);
      const help = await switchNamed(page, AUTO).getAttribute("aria-describedby");
      assert.match(await page.locator(`[id="${help}"]`).innerText(), /Written answers never move on by themselves/);
      await page.screenshot({ path: `${SHOTS}settings-1366.png` });
      await page.setViewportSize({ width: 600, height: 900 });
      await page.screenshot({ path: `${SHOTS}settings-600.png`, fullPage: true });
      await page.setViewportSize({ width: 1366, height: 768 });

      // Online: the switch moves and the server's record follows; the tutorial choice is also the
      // student's guide flag on this computer.
      await switchNamed(page, ASK).click();
      assert.equal(await switchNamed(page, ASK).getAttribute("aria-checked"), "false");
      await waitForServer("askAboutAutoAdvance", false);
      await switchNamed(page, SKIP).click();
      await waitForServer("skipTutorial", false);
      const student = await page.evaluate(() => JSON.parse(localStorage.getItem("student")));
      assert.equal(student.hasSeenExamGuide, false);
      // Back on, so that the reload below does not meet the guide.
      await switchNamed(page, SKIP).click();
      await waitForServer("skipTutorial", true);

      // Offline: shown and kept locally at once, the server untouched.
      await context.setOffline(true);
      await switchNamed(page, AUTO).click();
      assert.equal(await switchNamed(page, AUTO).getAttribute("aria-checked"), "false");
      const local = await page.evaluate((id) => JSON.parse(localStorage.getItem(`examPreferences:${id}`)), student.id);
      assert.deepEqual(local, { autoAdvance: false, askAboutAutoAdvance: false, skipTutorial: true });
      assert.equal((await serverPreferences()).autoAdvance, true);

      // The network back: the change reaches the server and stays shown.
      await context.setOffline(false);
      await waitForServer("autoAdvance", false);
      assert.equal(await switchNamed(page, AUTO).getAttribute("aria-checked"), "false");

      // A reload asks the server again: what it holds is shown.
      await page.reload();
      await page.getByText("Loading your settings…").waitFor({ state: "detached" });
      assert.equal(await switchNamed(page, AUTO).getAttribute("aria-checked"), "false");
      assert.equal(await switchNamed(page, ASK).getAttribute("aria-checked"), "false");

      // "Watch" lays the guide over the screen; closing it changes no setting and records nothing.
      const queries = [];
      page.on("request", (r) => {
        if (r.url().endsWith("/graphql") && r.method() === "POST") queries.push(JSON.parse(r.postData()).query);
      });
      await page.getByRole("button", { name: "Watch", exact: true }).click();
      const guide = page.locator("[data-guide]");
      await guide.waitFor();
      await page.screenshot({ path: `${SHOTS}settings-guide-1366.png` });
      await guide.getByRole("button", { name: "Skip", exact: true }).click();
      await guide.waitFor({ state: "detached" });
      assert.equal(await switchNamed(page, SKIP).getAttribute("aria-checked"), "true");
      assert.deepEqual(queries.filter((q) => /dismissExamGuide|updateMyExamPreferences/.test(q)), []);

      await page.getByRole("button", { name: "Back to dashboard" }).click();
      await page.waitForURL("**/dashboard");
    } finally {
      await context.close();
    }
  });
});

/** The pallet index of the current question. */
const currentCell = (page) =>
  page.evaluate(() => [...document.querySelectorAll(".pallet-cell")].findIndex((c) => c.classList.contains("current")));

/** Waits past a move due after the last choice: a page timer set later than it fires after it. */
async function afterMoveWouldFire(page) {
  await page.evaluate(() => new Promise((r) => setTimeout(() => requestAnimationFrame(() => r()), 400)));
}

describe("auto-advance on the exam screen", () => {
  it("moves on after first answers, asks once at the fifth, never on a changed answer, and stops when turned off", async () => {
    await rig.ready;
    await setServerPreferences({ autoAdvance: true, askAboutAutoAdvance: true });
    const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
    try {
      await signInThroughScreen(page, rig.app.url, STUDENT);
      await enterPaper(page, "Paper 1");
      const prompt = page.getByRole("dialog", { name: "Move to the next question after you choose an answer?" });

      // Section A holds five objective questions, one per page: each first answer moves on.
      for (let i = 0; i < 5; i++) {
        assert.equal(await currentCell(page), i);
        await page.locator(".question-options .cbt-radio label").first().click();
        await page.waitForFunction((at) => {
          const cells = [...document.querySelectorAll(".pallet-cell")];
          return cells.findIndex((c) => c.classList.contains("current")) === at + 1;
        }, i);
        assert.equal(await prompt.count(), i === 4 ? 1 : 0, `prompt after answer ${i + 1}`);
      }
      const sessionId = await page.evaluate(() => JSON.parse(localStorage.getItem("exam")).sessionId);
      assert.equal(await page.evaluate((k) => sessionStorage.getItem(k), `autoAdvanceAsked:${sessionId}`), "1");
      await page.screenshot({ path: `${SHOTS}auto-advance-prompt-1366.png` });
      await page.setViewportSize({ width: 600, height: 900 });
      await page.screenshot({ path: `${SHOTS}auto-advance-prompt-600.png` });
      await page.setViewportSize({ width: 1366, height: 768 });

      // The questions stay usable under the prompt: back to the fifth and a different option: no move.
      await page.getByRole("button", { name: "Previous", exact: true }).click();
      assert.equal(await currentCell(page), 4);
      await page.locator(".question-options .cbt-radio label").nth(1).click();
      await afterMoveWouldFire(page);
      assert.equal(await currentCell(page), 4);

      // Turned off from the prompt: saved to the server, and a first answer no longer moves.
      await prompt.getByRole("button", { name: "No, turn it off" }).click();
      await prompt.waitFor({ state: "detached" });
      await waitForServer("autoAdvance", false);
      const english = (await page.locator(".pallet-cell").count()) - 4;
      await page.locator(".pallet-cell").nth(english).click();
      await page.locator(".question-options .cbt-radio label").first().click();
      await page.locator(".pallet-cell.current.answered").waitFor();
      await afterMoveWouldFire(page);
      assert.equal(await currentCell(page), english);
    } finally {
      await context.close();
    }
  });
});
