// The calculator and the notes pad on the real exam screen against the reference server: keys on
// screen and on the keyboard, the answer editor keeping its keys, both windows open at once and
// stacked by the last press, dragging past the edges, resizing, a reload finding everything where
// it was, and the notes never leaving the computer (every request and socket frame is recorded).
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { enterPaper, signInThroughScreen, toFirstEssay } from "../lib/flows.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const SHOTS = new URL("../screenshots/", import.meta.url).pathname;

const rig = useTestRig();

/** Everything the page sends anywhere: request addresses and bodies, and socket frames. */
function recordTraffic(page) {
  const sent = [];
  page.on("request", (r) => sent.push(`${r.method()} ${r.url()}\n${r.postData() ?? ""}`));
  page.on("websocket", (ws) => ws.on("framesent", (frame) => sent.push(String(frame.payload))));
  return sent;
}

const calc = (page) => page.getByRole("region", { name: "Scientific Calculator" });
const notes = (page) => page.getByRole("region", { name: "Notes" });
const calcKey = (page, label) => calc(page).getByRole("button", { name: label, exact: true });
const calcLines = async (page) => [
  await page.getByTestId("calc-expression").textContent(),
  await page.getByTestId("calc-result").textContent(),
];
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const storedLayout = async (page, key) => JSON.parse(await stored(page, key));
/** The window's frame (the element react-rnd moves and sizes) on the page. */
const frameBox = (region) => region.locator("xpath=..").boundingBox();

/** Presses the mouse at (x, y), moves to (toX, toY) in steps and lets go. */
async function dragFrom(page, x, y, toX, toY) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move((x + toX) / 2, (y + toY) / 2, { steps: 5 });
  await page.mouse.move(toX, toY, { steps: 5 });
  await page.mouse.up();
}

async function dragHeader(page, region, toX, toY) {
  const title = region.locator(".tool-title");
  const box = await title.boundingBox();
  await dragFrom(page, box.x + 5, box.y + box.height / 2, toX, toY);
}

async function openTool(page, name, region) {
  await page.getByRole("button", { name: `Open ${name}` }).click();
  await region.waitFor();
  // The opening movement ends on a spring; measure the window once it has settled.
  await page.waitForFunction(
    (label) => {
      const el = document.querySelector(`[aria-label="${label}"]`);
      return el && getComputedStyle(el).opacity === "1" && !/matrix\((?!1, 0, 0, 1, 0, 0\))/.test(getComputedStyle(el).transform);
    },
    name === "Calculator" ? "Scientific Calculator" : "Notes",
  );
}

describe("calculator and notes pad on the exam screen", () => {
  it("compute with keys and keyboard, both windows at once, drag, resize, reload, notes kept local", async (t) => {
    const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
    t.after(() => context.close());
    const sent = recordTraffic(page);
    await signInThroughScreen(page, rig.app.url, "CRA/2026/002");
    await enterPaper(page, "Paper 1");
    await page.screenshot({ path: `${SHOTS}tools-closed-1366.png` });
    assert.equal(await page.getByRole("button", { name: "Open Calculator" }).count(), 1);
    assert.equal(await page.getByRole("button", { name: "Open Notes" }).count(), 1);

    // On-screen keys: 2+3 = gives 5 on both lines; *, 2, = goes on from it.
    await openTool(page, "Calculator", calc(page));
    assert.equal(await page.getByRole("button", { name: "Close Calculator" }).count(), 1);
    const startBox = await frameBox(calc(page));
    assert.deepEqual([startBox.x, startBox.y, startBox.width, startBox.height], [956, 248, 300, 500]);
    for (const label of ["2", "+", "3", "="]) await calcKey(page, label).click();
    assert.deepEqual(await calcLines(page), ["5", "5"]);
    for (const label of ["*", "2", "="]) await calcKey(page, label).click();
    assert.deepEqual(await calcLines(page), ["10", "10"]);
    await calcKey(page, "M+").click();

    // The keyboard, with the focus on the calculator's own keys: a digit after a result starts anew.
    await page.keyboard.type("s30");
    await page.keyboard.press("Enter");
    assert.deepEqual(await calcLines(page), ["0.5", "0.5"]);
    await page.keyboard.type("1/3");
    await page.keyboard.press("Enter");
    assert.deepEqual(await calcLines(page), ["0.333333333333", "0.333333333333"]);
    await page.screenshot({ path: `${SHOTS}tools-calculator-1366.png` });

    // The answer editor keeps its keys while the calculator is open.
    await toFirstEssay(page);
    await page.locator(".question-block .ProseMirror").click();
    await page.waitForFunction(() => document.activeElement?.classList.contains("ProseMirror"));
    await page.keyboard.type("7 essay-answer-mark");
    assert.match(await page.locator(".question-block .ProseMirror").innerText(), /7 essay-answer-mark/);
    assert.deepEqual(await calcLines(page), ["0.333333333333", "0.333333333333"]);

    // Both open at once; the notes, opened last, lie on top; their editor keeps its keys too.
    await openTool(page, "Notes", notes(page));
    assert.equal(await calc(page).count(), 1);
    const notesBox = await frameBox(notes(page));
    assert.deepEqual([notesBox.x, notesBox.y, notesBox.width, notesBox.height], [866, 268, 400, 500]);
    const topAt = (x, y) =>
      page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.closest(".tool-window")?.getAttribute("aria-label"), [x, y]);
    assert.equal(await topAt(1000, 600), "Notes");
    const notesEditor = notes(page).locator(".ProseMirror");
    await notesEditor.click();
    await page.waitForFunction(() => document.activeElement?.closest('[aria-label="Notes"]'));
    await page.keyboard.type("rough work 4x+2 notes-only-mark");
    await page.waitForFunction(() => (localStorage.getItem("studentNotes") ?? "").includes("notes-only-mark"));
    assert.equal(await stored(page, "studentNotes"), "<p>rough work 4x+2 notes-only-mark</p>");
    assert.deepEqual(await calcLines(page), ["0.333333333333", "0.333333333333"]);
    await page.screenshot({ path: `${SHOTS}tools-both-1366.png` });

    // Dragging by the notes' editor area moves nothing.
    const beforeEditorDrag = await frameBox(notes(page));
    await dragFrom(page, notesBox.x + 200, notesBox.y + 300, notesBox.x + 50, notesBox.y + 100);
    assert.deepEqual(await frameBox(notes(page)), beforeEditorDrag);

    // A press on the calculator brings it to the top.
    // Only the top of its header shows above the notes.
    await page.mouse.click(1000, 256);
    assert.equal(await topAt(1000, 600), "Scientific Calculator");

    // Dragged past the top left corner, the calculator stops at it; past the bottom right, at that.
    await dragHeader(page, calc(page), -300, -300);
    let box = await frameBox(calc(page));
    assert.deepEqual([box.x, box.y], [0, 0]);
    assert.deepEqual(await storedLayout(page, "calcLayout"), { x: 0, y: 0, width: 300, height: 500 });
    await dragHeader(page, calc(page), 3000, 3000);
    box = await frameBox(calc(page));
    assert.deepEqual([box.x, box.y], [1366 - 300, 768 - 500]);
    await dragHeader(page, calc(page), 200, 120);
    box = await frameBox(calc(page));
    assert.ok(box.x < 300 && box.y < 200, `the calculator moved to ${box.x},${box.y}`);

    // The notes grow from the bottom right corner, but never past the application window.
    const corner = await frameBox(notes(page));
    await dragFrom(page, corner.x + corner.width - 2, corner.y + corner.height - 2, corner.x + corner.width - 102, corner.y + corner.height - 52);
    box = await frameBox(notes(page));
    assert.deepEqual([box.x, box.y, box.width, box.height], [corner.x, corner.y, corner.width - 100, corner.height - 50]);
    assert.deepEqual(await storedLayout(page, "noteLayout"), {
      x: corner.x,
      y: corner.y,
      width: `${corner.width - 100}px`,
      height: `${corner.height - 50}px`,
    });
    await dragHeader(page, notes(page), 100, 40);
    const moved = await frameBox(notes(page));
    await dragFrom(page, moved.x + moved.width - 2, moved.y + moved.height - 2, 3000, 3000);
    box = await frameBox(notes(page));
    assert.ok(box.x + box.width <= 1366 && box.y + box.height <= 768, `the notes grew past the window: ${JSON.stringify(box)}`);
    assert.ok(box.width > moved.width, "the notes did not grow");

    // The top edge does not resize the notes: a press there lands on the header and moves them.
    const beforeTop = await frameBox(notes(page));
    await dragFrom(page, beforeTop.x + beforeTop.width / 2, beforeTop.y + 1, beforeTop.x + beforeTop.width / 2, beforeTop.y - 30);
    box = await frameBox(notes(page));
    assert.equal(box.height, beforeTop.height);
    await page.screenshot({ path: `${SHOTS}tools-moved-1366.png` });
    // Smaller again, clear of the navigation buttons.
    await dragFrom(page, box.x + box.width - 2, box.y + box.height - 2, 700, 500);

    // Moving between questions keeps both windows and what they hold.
    await page.getByRole("button", { name: "Next", exact: true }).click();
    assert.match(await notesEditor.innerText(), /notes-only-mark/);
    assert.deepEqual(await calcLines(page), ["0.333333333333", "0.333333333333"]);

    // After a reload both open where they were left, with what they held.
    const calcPlace = await frameBox(calc(page));
    const notesPlace = await frameBox(notes(page));
    await page.reload();
    await page.locator(".question-block").first().waitFor();
    await openTool(page, "Calculator", calc(page));
    await openTool(page, "Notes", notes(page));
    assert.deepEqual(await frameBox(calc(page)), calcPlace);
    assert.deepEqual(await frameBox(notes(page)), notesPlace);
    assert.deepEqual(await calcLines(page), ["0.333333333333", "0.333333333333"]);
    assert.equal(await page.getByTestId("calc-memory").textContent(), "Mem: 10");
    assert.equal(await notesEditor.innerText(), "rough work 4x+2 notes-only-mark");

    // The essay reached the exam server; the notes went nowhere.
    const deadline = Date.now() + 30000;
    while (!sent.some((s) => s.includes("essay-answer-mark")) && Date.now() < deadline) await page.waitForTimeout(250);
    assert.ok(sent.some((s) => s.includes("saveExamSession") && s.includes("essay-answer-mark")), "the essay was never saved");
    const leaks = sent.filter((s) => s.includes("notes-only-mark") || s.includes("rough work"));
    assert.deepEqual(leaks, []);
  });

  it("sign-out forgets the tools; a smaller window brings stored places inside and keeps windows inside when it shrinks", async (t) => {
    const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
    t.after(() => context.close());
    await signInThroughScreen(page, rig.app.url, "CRA/2026/001");
    // What the tools stored is cleared by signing out, with everything else.
    const toolKeys = ["studentNotes", "noteLayout", "calcExpr", "calcResult", "calcMemory", "calcAngleMode", "calcLayout"];
    await page.evaluate((keys) => keys.forEach((k) => localStorage.setItem(k, "1")), toolKeys);
    await page.getByRole("button", { name: "Logout" }).click();
    await page.waitForURL((url) => url.pathname === "/");
    assert.deepEqual(await page.evaluate((keys) => keys.filter((k) => localStorage.getItem(k) !== null), toolKeys), []);
    await signInThroughScreen(page, rig.app.url, "CRA/2026/001");
    await page.evaluate(() => {
      localStorage.setItem("studentNotes", "<p>from an earlier exam</p>");
      localStorage.setItem("calcLayout", JSON.stringify({ x: 1000, y: 100, width: 300, height: 500 }));
    });
    await enterPaper(page, "Paper 2");

    await openTool(page, "Calculator", calc(page));
    await openTool(page, "Notes", notes(page));
    assert.equal(await notes(page).locator(".ProseMirror").innerText(), "from an earlier exam");

    // Emptied notes are stored as an empty paragraph; a formula is stored as a formula element and
    // drawn again when the window opens anew.
    await notes(page).locator(".ProseMirror").click();
    await page.waitForFunction(() => document.activeElement?.closest('[aria-label="Notes"]'));
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Backspace");
    await page.waitForFunction(() => localStorage.getItem("studentNotes") === "<p></p>");
    await page.keyboard.type("Area $$x^2$$ ");
    await page.waitForFunction(() => (localStorage.getItem("studentNotes") ?? "").includes('data-latex="x^2"'));
    await notes(page).getByRole("button", { name: "Close Notes window" }).click();
    await notes(page).waitFor({ state: "detached" });
    await openTool(page, "Notes", notes(page));
    assert.equal(await notes(page).locator(".ProseMirror .katex").count(), 1);
    // The maths dialog opened from the notes covers the whole window, not only the notes' box.
    await notes(page).locator(".rte-bar button", { hasText: "More" }).click();
    const overlay = await page.locator(".mm-overlay").boundingBox();
    assert.deepEqual([overlay.x, overlay.y, overlay.width, overlay.height], [0, 0, 1366, 768]);
    await page.keyboard.press("Escape");
    await page.locator(".mm-overlay").waitFor({ state: "detached" });
    assert.equal(await calc(page).getByTestId("calc-expression").textContent(), "0", "the notes' keys reached the calculator");
    await page.evaluate(() => localStorage.setItem("studentNotes", "<p>from an earlier exam</p>"));
    assert.equal((await frameBox(calc(page))).x, 1000);

    // The application window shrinks to 680 px: both windows are moved inside and stored so.
    await page.setViewportSize({ width: 680, height: 768 });
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("calcLayout")).x === 380);
    const calcBox = await frameBox(calc(page));
    const notesBox = await frameBox(notes(page));
    assert.deepEqual([calcBox.x, calcBox.y], [380, 100]);
    assert.deepEqual([notesBox.x, notesBox.y], [280, 268]);
    assert.deepEqual(await storedLayout(page, "noteLayout"), { x: 280, y: 268, width: 400, height: 500 });
    await page.screenshot({ path: `${SHOTS}tools-both-680.png` });

    // A place stored on a large screen opens inside a small one.
    await page.getByRole("button", { name: "Close Calculator" }).click();
    await page.evaluate(() => localStorage.setItem("calcLayout", JSON.stringify({ x: 1200, y: 700, width: "320px", height: "450px" })));
    await openTool(page, "Calculator", calc(page));
    const reopened = await frameBox(calc(page));
    assert.deepEqual([reopened.x, reopened.y, reopened.width, reopened.height], [360, 318, 320, 450]);
    assert.deepEqual(await storedLayout(page, "calcLayout"), { x: 360, y: 318, width: "320px", height: "450px" });

    // Closing the notes plays the opening backwards, then nothing is left of them.
    await notes(page).getByRole("button", { name: "Close Notes window" }).click();
    await notes(page).waitFor({ state: "detached" });
    await page.screenshot({ path: `${SHOTS}tools-calculator-680.png` });

    // Leaving the exam screen keeps the tools' keys (only signing out clears local storage).
    assert.equal(await stored(page, "studentNotes"), "<p>from an earlier exam</p>");
    assert.ok(await stored(page, "noteLayout"));
  });
});
