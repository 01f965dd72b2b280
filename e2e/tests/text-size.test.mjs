// The exam at 200 % text size in a 1366 × 768 window, the text size set the way a browser's own
// setting sets it (the default font size, which the root's rem and the em media queries follow).
// On the briefing and both page layouts, with the pallet, the hand-in dialog, the calculator, the
// notes pad and the maths dialog, every control must be reachable: scrolled into view only through
// boxes the student can scroll, inside the window, not covered by anything else, and with its text
// inside it. Within the briefing, the tool windows and the dialogs no text may be cut off either.
// Screenshots of every state land in e2e/screenshots/text-200-*.png.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, signInThroughScreen, toFirstEssay } from "../lib/flows.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();
let context;
let page;

before(async () => {
  await rig.ready;
  ({ context, page } = await openPage(rig.browser, { width: 1366, height: 768 }));
  const cdp = await context.newCDPSession(page);
  await cdp.send("Page.setFontSizes", { fontSizes: { standard: 32, fixed: 26 } });
});
after(() => context?.close());

/**
 * Every control inside `scope` (the whole page when null; a selector list checks each part it
 * matches) that the student could use, each scrolled into view in turn; returns what keeps any of
 * them out of reach, and within a scope any text cut off by a box that cannot be scrolled.
 */
function controlsOutOfReach(scope) {
  const roots = scope ? [...document.querySelectorAll(scope)] : [document.body];
  if (roots.length === 0) return [`${scope} is not on the page`];
  const describe = (el) => {
    const name = el.getAttribute("aria-label") || el.textContent.trim().replace(/\s+/g, " ").slice(0, 40) || el.getAttribute("placeholder") || el.id;
    return `${el.tagName.toLowerCase()}${el.className && typeof el.className === "string" ? "." + el.className.trim().split(/\s+/).join(".") : ""} "${name}"`;
  };
  const scrollable = (overflow) => overflow === "auto" || overflow === "scroll";
  const problems = [];
  // Text cut off: a line ended with an ellipsis, or words hidden past the edge of a box that has no
  // scroll bar. (The whole page is left out: the exam header cuts a long school name on purpose.)
  if (scope) {
    for (const el of roots.flatMap((root) => [root, ...root.querySelectorAll("*")])) {
      const ownText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
      if (!ownText || el.getClientRects().length === 0) continue;
      const s = getComputedStyle(el);
      const cutX = !scrollable(s.overflowX) && s.overflowX !== "visible" && el.scrollWidth > el.clientWidth + 1;
      const cutY = !scrollable(s.overflowY) && s.overflowY !== "visible" && el.scrollHeight > el.clientHeight + 1;
      if (cutX || cutY) problems.push(`${describe(el)}: its text is cut off (${el.scrollWidth}×${el.scrollHeight} in ${el.clientWidth}×${el.clientHeight})`);
    }
  }
  const controls = roots.flatMap((root) => [...root.querySelectorAll('button, input, select, textarea, a[href], [contenteditable="true"]')]);
  for (const el of controls) {
    if (el.closest("[inert]") || el.getClientRects().length === 0 || getComputedStyle(el).visibility === "hidden") continue;
    el.scrollIntoView({ block: "center", inline: "center", behavior: "instant" });
    // A box that shows no scroll bar (overflow hidden, or the page itself) was scrolled to show it:
    // the student could not have done that.
    for (let box = el.parentElement; box; box = box.parentElement) {
      const s = getComputedStyle(box);
      if ((box.scrollTop > 0 && !scrollable(s.overflowY)) || (box.scrollLeft > 0 && !scrollable(s.overflowX))) {
        const way = box.scrollTop > 0 ? "down" : "sideways";
        problems.push(`${describe(el)}: shown only by scrolling ${describe(box)} ${way}, which has no scroll bar`);
        box.scrollTop = 0;
        box.scrollLeft = 0;
      }
    }
    const r = el.getBoundingClientRect();
    // Five points across a control; an answer area taller than a third of the window shows its
    // middle, and its top may pass under the sticky question line while it is typed in.
    const big = r.height > innerHeight / 3;
    const points = (big ? [[0.5, 0.5]] : [[0.5, 0.5], [0.15, 0.5], [0.85, 0.5], [0.5, 0.15], [0.5, 0.85]]).map(([fx, fy]) => [r.left + r.width * fx, r.top + r.height * fy]);
    const hidden = points.find(([x, y]) => {
      if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return true;
      const hit = document.elementFromPoint(x, y);
      return !(hit && (el.contains(hit) || [...(el.labels ?? [])].some((label) => label.contains(hit))));
    });
    if (hidden) {
      const [x, y] = hidden;
      const hit = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight ? document.elementFromPoint(x, y) : null;
      problems.push(`${describe(el)}: ${hit ? `covered at (${Math.round(x)}, ${Math.round(y)}) by ${describe(hit)}` : "outside the window"}`);
    }
    // A button's words must stay inside it, not run out over what lies beside it or be cut off.
    if (el.tagName === "BUTTON" && el.textContent.trim()) {
      const range = document.createRange();
      range.selectNodeContents(el);
      const t = range.getBoundingClientRect();
      if (t.width > 0 && (t.left < r.left - 1 || t.right > r.right + 1 || t.top < r.top - 1 || t.bottom > r.bottom + 1)) {
        problems.push(`${describe(el)}: its text (${Math.round(t.width)}×${Math.round(t.height)}) runs out of it (${Math.round(r.width)}×${Math.round(r.height)})`);
      }
    }
  }
  return problems;
}

/**
 * Screenshots the page as `name` and checks that every control in `scope` can be reached; what
 * cannot is added to `failures`, so that one run walks on and shows every state that fails.
 */
async function checkReachable(failures, name, scope = null) {
  // A notice bar lies over the top of the screen for a few seconds, by design; it is checked on the
  // sign-in tests, and here waited out.
  await page.locator(".notice-bar").waitFor({ state: "detached", timeout: 15000 });
  await page.evaluate(() => document.fonts.ready);
  // Windows and dialogs fade and slide in; they are measured where they come to rest.
  await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished)).catch(() => {}));
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).fontSize), "32px", "the text size is not 200 %");
  await page.screenshot({ path: `${SHOTS}text-200-${name}.png` });
  const problems = await page.evaluate(controlsOutOfReach, scope);
  // The screen as the student finds it again: each area back at its top.
  await page.evaluate(() => document.querySelectorAll("*").forEach((el) => el.scrollTop && el.scrollTo({ top: 0, behavior: "instant" })));
  if (problems.length) failures.push(`${name}:\n  ${problems.join("\n  ")}`);
}

function assertAllReachable(failures) {
  assert.equal(failures.length, 0, `controls out of reach at 200 % text size\n\n${failures.join("\n\n")}`);
}

describe("200 % text size at 1366 × 768", () => {
  it("Paper 1, one question per page: a choice, a written answer, the tools, the maths dialog and the hand-in dialog", async () => {
    const failures = [];
    await signInThroughScreen(page, rig.app.url, "CRA/2026/001");
    await enterPaper(page, "Paper 1", { beforeBegin: () => checkReachable(failures, "briefing", ".briefing") });
    await checkReachable(failures, "paper-1-choice");

    await toFirstEssay(page);
    await checkReachable(failures, "paper-1-written");

    await page.getByRole("button", { name: "Square root, power, fraction…" }).first().click();
    const maths = page.getByRole("dialog", { name: "Insert maths" });
    await maths.waitFor();
    for (const tab of await maths.getByRole("tab").all()) {
      const label = (await tab.textContent()).trim();
      await tab.click();
      await checkReachable(failures, `maths-${label.toLowerCase().replace(/[^a-z0-9]+/g, "-")}`, '[role="dialog"][aria-label="Insert maths"]');
    }
    await maths.getByRole("button", { name: "Cancel" }).click();
    await maths.waitFor({ state: "detached" });

    for (const [tool, region] of [["Calculator", "Scientific Calculator"], ["Notes", "Notes"]]) {
      await page.getByRole("button", { name: `Open ${tool}` }).click();
      await page.getByRole("region", { name: region }).waitFor();
      if (tool === "Notes") {
        // The pad opens ready to write in: some lines of its page show without scrolling.
        const shown = await page.evaluate(() => {
          const pad = document.querySelector('.tool-window[aria-label="Notes"]').getBoundingClientRect();
          const body = document.querySelector(".notes-editor .rte-body").getBoundingClientRect();
          const line = parseFloat(getComputedStyle(document.querySelector(".notes-editor .ProseMirror")).lineHeight) || 40;
          return { lines: (Math.min(pad.bottom, body.bottom, innerHeight) - Math.max(pad.top, body.top)) / line };
        });
        if (!(shown.lines >= 3)) failures.push(`notes: only ${shown.lines.toFixed(1)} lines of the page show when the pad opens`);
      }
      // The window, and the header's toggle buttons it must leave uncovered.
      await checkReachable(failures, tool.toLowerCase(), `.tool-window[aria-label="${region}"], .tool-toggle`);
      await page.getByRole("button", { name: `Close ${tool}`, exact: true }).click();
      await page.getByRole("region", { name: region }).waitFor({ state: "detached" });
    }

    await page.getByRole("button", { name: "Submit", exact: true }).click();
    await page.locator(".status-card").waitFor();
    await checkReachable(failures, "hand-in-dialog", ".status-card");
    await page.locator(".status-card").getByRole("button", { name: "Submit" }).click();
    await page.waitForURL("**/result");
    assertAllReachable(failures);
  });

  it("Paper 2, the whole section on one page", async () => {
    const failures = [];
    await page.goto(rig.app.url + "/dashboard");
    await page.locator("select option", { hasText: "Paper 2" }).waitFor({ state: "attached" });
    await enterPaper(page, "Paper 2");
    await checkReachable(failures, "paper-2-section");
    assertAllReachable(failures);
  });
});
