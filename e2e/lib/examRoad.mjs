// The road of one exam as a student walks it at the keyboard and the mouse, written once for both
// engines (see driver.mjs): sign-in; the dashboard's paper selector flipped with the arrow keys;
// back steps that must go nowhere; the briefing's wait and countdown; the exam screen with an arrow
// key held for 15 seconds and rapid pallet clicks; the arrow keys after a pallet click; an option;
// a 2,000-character essay typed with cursor moves; a paste from the clipboard refused; a flag with
// a comment; the autosave reaching the server; a reload keeping every answer; the hand-in; the
// result and its review. Every screen is shot as `<prefix>-<screen>.png`.
//
// On the way each screen a student meets (sign-in, dashboard, briefing, the exam on both page
// layouts, the pause overlay, the result) gets the WCAG 2.1 AA audit and the check of its fonts
// and fit (typography.mjs), in whichever engine walks the road; and Tab from the exam's heading must reach the options, then the pallet, with a visible
// focus on every stop. A walk reports all the screens' violations together at its end.
//
// Along the road the page's history calls are counted (the engine allows 100 `pushState` and
// `replaceState` calls together per 10 seconds), and the crash screen must never show.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { auditScreen, formatViolations } from "./axe.mjs";
import { serverSession } from "./flows.mjs";
import { FOCUS_STATE } from "./focus.mjs";
import { readTypography } from "./typography.mjs";

const CRASH = "Something went wrong";
const FLAGGED = "Thanks — this question has been flagged for your teacher to review.";

/** Installs a counter of history calls in the page (again after each load). */
const COUNT_HISTORY = `
  if (!History.prototype.__counted) {
    const calls = (window.__historyCalls = []);
    for (const name of ["pushState", "replaceState"]) {
      const original = History.prototype[name];
      History.prototype[name] = function (...args) {
        calls.push(Date.now());
        return original.apply(this, args);
      };
    }
    History.prototype.__counted = true;
  }
  return true;`;

/** The most history calls within any 10 seconds so far on this page. */
const PEAK_HISTORY = `
  const calls = window.__historyCalls ?? [];
  return calls.reduce((most, t) => Math.max(most, calls.filter((u) => u >= t && u < t + 10000).length), 0);`;

/** Counts the page's keydowns by key, from now on. */
const COUNT_KEYDOWNS = `
  window.__keydowns = {};
  if (!window.__keydownsCounted) {
    document.addEventListener("keydown", (e) => { window.__keydowns[e.key] = (window.__keydowns[e.key] ?? 0) + 1; window.__lastKeydown = Date.now(); }, true);
    window.__keydownsCounted = true;
  }
  return true;`;

/** The keydowns of `arguments[0]` once none has come for half a second, else null. */
const SETTLED_KEYDOWNS = `
  const n = window.__keydowns[arguments[0]] ?? 0;
  return n > 0 && Date.now() - window.__lastKeydown > 500 ? n : null;`;

const onScreen = (path) => [
  `return location.pathname === arguments[0] && document.readyState === 'complete' && !document.body.innerText.includes(arguments[1])`,
  [path, CRASH],
];

const waitOnScreen = (driver, path, timeout) => driver.waitFor(`the ${path} screen`, ...onScreen(path), { timeout });

// Screens and windows fade and slide in; the audit reads colours as drawn, so it waits for them.
const SETTLE = `return Promise.all(document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished)).catch(() => null).then(() => true);`;

/**
 * An auditor for one walk: `audit(screen)` audits what the driver shows now (accessibility, and
 * the fonts and fit of its text, see typography.mjs) and keeps the faults under the screen's
 * name; `assertClean()` fails with all of them.
 */
function screenAuditor(driver) {
  const failures = [];
  const typeFaults = [];
  return {
    async audit(screen) {
      await driver.evalAsync(SETTLE);
      const violations = await auditScreen(driver);
      if (violations.length) failures.push(`${screen} (${driver.engine}):\n${formatViolations(violations)}`);
      const { problems } = await readTypography(driver);
      if (problems.length) typeFaults.push(`${screen} (${driver.engine}):\n  ${problems.join("\n  ")}`);
    },
    assertClean() {
      assert.equal(failures.length, 0, `WCAG 2.1 AA violations\n\n${failures.join("\n\n")}`);
      assert.equal(typeFaults.length, 0, `text not drawn as packed, or cut off\n\n${typeFaults.join("\n\n")}`);
    },
  };
}

/**
 * Presses Tab until `selector` matches the focused element; every stop on the way must show a
 * focus ring. Returns the stops, or fails after `max` presses.
 */
async function tabTo(driver, selector, { max = 40 } = {}) {
  const stops = [];
  for (let i = 0; i < max; i++) {
    await driver.press("Tab");
    const state = await driver.eval(FOCUS_STATE);
    stops.push(state.at);
    assert.ok(state.ring, `no visible focus on ${state.at} (after ${stops.join(" → ")})`);
    if (await driver.eval("return !!document.activeElement?.matches(arguments[0])", selector)) return stops;
  }
  throw new Error(`Tab never reached ${selector}; passed ${stops.join(" → ")}`);
}

/** Signs `studentId` in through the sign-in screen; `onForm` runs once the form shows, `onGuide` once the guide does. */
export async function signIn(driver, studentId, { onForm, onGuide } = {}) {
  await driver.waitFor("the sign-in form", "return !!document.querySelector('#studentId')");
  await onForm?.();
  await driver.type("#studentId", studentId);
  await driver.type("#password", "exam1234");
  await driver.click("//button[normalize-space()='Login']");
  await waitOnScreen(driver, "/dashboard");
  await driver.waitFor("the exam info", "return document.querySelector('#notification')?.textContent.includes('Exam info loaded successfully')");
  // A student who has not seen the exam guide meets it over the dashboard, and skips it.
  if (await driver.eval("return !!document.querySelector('[data-guide]')")) {
    await onGuide?.();
    await driver.click("//*[@data-guide]//button[normalize-space()='Skip']");
    await driver.waitFor("the guide to close", "return !document.querySelector('[data-guide]')");
  }
}

/**
 * From the dashboard through the briefing (its wait, Begin pressed again while the server says the
 * wait is not over, the countdown) to the exam screen; `shot`, if given, names the briefing's
 * screenshots.
 */
export async function beginPaper(driver, paperLabel, shot, { onBriefing } = {}) {
  await driver.choose("//select[contains(@class, 'dashboard-select')]", paperLabel);
  const startButton = "//button[contains(normalize-space(), 'Start Test') or contains(normalize-space(), 'Resume Test')]";
  await driver.waitFor("the start button", "return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.disabled === false", [startButton]);
  await driver.click(startButton);
  await waitOnScreen(driver, "/briefing");
  await driver.waitFor("the briefing", "return !!document.querySelector('.briefing-begin')");
  if (shot) await driver.screenshot(shot("briefing"));
  await onBriefing?.();
  await driver.click(".briefing-confirm input");
  for (let tries = 0; ; tries++) {
    await driver.waitFor("Begin to be enabled", "return document.querySelector('.briefing-begin')?.disabled === false", [], { timeout: 40000 });
    await driver.click(".briefing-begin");
    const outcome = await driver.waitFor(
      "Begin's answer",
      `if (document.querySelector('.begin-countdown')) return 'counting';
       if (/^Please wait \\d+s…$/.test(document.querySelector('.briefing-begin')?.textContent.trim() ?? '')) return 'waiting';
       return null;`,
    );
    if (outcome === "counting") break;
    assert.ok(tries < 2, "Begin kept being refused");
  }
  if (shot) await driver.screenshot(shot("countdown"));
  await driver.waitFor("the exam screen", "return location.pathname === '/exam' && !!document.querySelector('.question-block')", [], {
    timeout: 15000,
  });
}

/** An essay of at least 2,000 characters typed in pieces, with the cursor moved between them. */
function essayPlan() {
  const sentences = [
    "Plants make food in their leaves by photosynthesis.",
    "Light is trapped by chlorophyll in the chloroplasts.",
    "Carbon dioxide enters through the stomata and water rises through the xylem.",
    "Glucose is made and oxygen is given out.",
  ];
  let body = "";
  for (let i = 0; body.length < 2000; i++) body += (body ? " " : "") + sentences[i % sentences.length];
  // Typed as: the body without its first word, then Ctrl+Home, the first word, Ctrl+End, a last
  // sentence (Home alone goes to the start of the wrapped line, not of the answer).
  const first = body.slice(0, body.indexOf(" ") + 1);
  const rest = body.slice(first.length);
  const last = " The end.";
  return { first, rest, last, text: first + rest + last };
}

/**
 * Runs the road. `driver`: a driver from driver.mjs; `serverUrl`: the reference server the UI
 * talks to; `shot(name)`: the path for a screenshot; `studentId`: a fresh demo student.
 * `afterLoad` is run after each page load (the driver re-installs what tests put in the page).
 * Returns figures about the run.
 */
export async function walkExamRoad(driver, { serverUrl, shot, studentId = "CRA/2026/001", start }) {
  const figures = {};
  const count = () => driver.eval(COUNT_HISTORY);
  const peak = async (where) => {
    const most = await driver.eval(PEAK_HISTORY);
    figures[`history calls, most in 10 s, ${where}`] = most;
    assert.ok(most < 100, `${most} history calls within 10 s ${where}`);
  };
  const noCrash = async (where) => {
    const text = await driver.eval("return document.body.innerText");
    assert.ok(!text.includes(CRASH), `the crash screen showed ${where}`);
  };
  const waitOn = (path, timeout) => waitOnScreen(driver, path, timeout);
  const { audit, assertClean } = screenAuditor(driver);

  // Sign-in.
  await start();
  await signIn(driver, studentId, {
    onForm: async () => {
      await count();
      await driver.screenshot(shot("sign-in"));
      await audit("sign-in");
    },
    onGuide: () => driver.screenshot(shot("guide")),
  });
  await driver.screenshot(shot("dashboard"));
  await audit("dashboard");

  // The paper selector flipped with the arrow keys, fast: every change redraws the dashboard.
  await driver.eval("document.querySelector('.dashboard-select').focus(); return true");
  const flipsFrom = Date.now();
  for (let i = 0; i < 60; i++) {
    await driver.press("ArrowDown");
    await driver.press("ArrowUp");
  }
  figures["dashboard: 120 selector changes, seconds"] = (Date.now() - flipsFrom) / 1000;
  await noCrash("after the selector flips");
  await peak("on the dashboard");

  // Back steps go nowhere: a few apart, then a burst.
  const dashboardUrl = await driver.url();
  for (let i = 0; i < 3; i++) await driver.back();
  await driver.press("ArrowLeft", { times: 40, intervalMs: 40, modifiers: ["Alt"] });
  await waitOn("/dashboard", 5000);
  await driver.waitFor("the address to settle on the dashboard", "return location.href === arguments[0]", [dashboardUrl]);
  await noCrash("after back steps");

  // Paper 1 (one question per page): the briefing's wait and countdown.
  await beginPaper(driver, "Paper 1", shot, { onBriefing: () => audit("briefing") });
  await peak("up to the exam");
  await driver.screenshot(shot("exam"));
  await audit("exam, one question per page");

  // The exam's heading has the focus on arrival; Tab goes from it to the options, then on to the
  // pallet, and every stop shows where the focus is.
  assert.equal((await driver.eval(FOCUS_STATE)).name, "Question 1", "the exam's heading has the focus on arrival");
  await tabTo(driver, ".question-options input[type=radio]");
  await tabTo(driver, ".pallet-cell");
  await driver.screenshot(shot("exam-pallet-focus"));

  // An arrow key held for 15 seconds (25 presses a second) walks the paper to its end and stays.
  const cells = await driver.eval("return document.querySelectorAll('.pallet-cell').length");
  await driver.eval("document.activeElement?.blur(); return true");
  const heldFrom = Date.now();
  await driver.press("ArrowRight", { times: 375, intervalMs: 40 });
  figures["exam: 375 ArrowRight presses, seconds"] = (Date.now() - heldFrom) / 1000;
  await noCrash("with ArrowRight held");
  const lastCell = await driver.eval("return [...document.querySelectorAll('.pallet-cell')].findIndex((c) => c.classList.contains('current'))");
  assert.equal(lastCell, cells - 1, "the held key reached the last question");
  await driver.press("ArrowLeft", { times: cells - 1, intervalMs: 40 });
  await driver.waitFor("the first question", "return document.querySelector('.pallet-cell')?.classList.contains('current')");
  await peak("with ArrowRight held");

  // Rapid pallet clicks, every cell twice round.
  for (let round = 0; round < 2; round++) {
    for (let i = cells; i >= 1; i--) await driver.click(`(//*[contains(@class, 'pallet-cell')])[${i}]`);
  }
  await driver.waitFor("the first question", "return document.querySelector('.pallet-cell')?.classList.contains('current')");
  await noCrash("after rapid pallet clicks");
  await peak("after rapid pallet clicks");

  // The arrow keys go on from a question chosen on the pallet (the clicked cell keeps the focus).
  const currentCell = "return [...document.querySelectorAll('.pallet-cell')].findIndex((c) => c.classList.contains('current'))";
  const arrowAfterClick = async (cell, key, expected) => {
    await driver.click(`(//*[contains(@class, 'pallet-cell')])[${cell}]`);
    await driver.waitFor(`question ${cell} chosen`, `${currentCell} === arguments[0]`, [cell - 1]);
    await driver.press(key);
    await driver.waitFor(`${key} after a pallet click to reach question ${expected}`, `${currentCell} === arguments[0]`, [expected - 1], { timeout: 5000 });
  };
  await arrowAfterClick(3, "ArrowRight", 4);
  await arrowAfterClick(2, "ArrowLeft", 1);

  // An option.
  const option = await driver.eval("return document.querySelector('.question-options input[type=radio]').value");
  await driver.click(".question-options .cbt-radio label");
  // The first question's cell, wherever the screen is now: a first answer may move on by itself.
  await driver.waitFor("the option's cell answered", "return !!document.querySelector('.pallet-cell')?.classList.contains('answered')");

  // A written question: the essay typed in pieces with the cursor moved between them.
  let essayAt = -1;
  for (let i = 1; i <= cells && essayAt < 0; i++) {
    await driver.click(`(//*[contains(@class, 'pallet-cell')])[${i}]`);
    if (await driver.eval("return !!document.querySelector('.question-block .answer-pending, .question-block .rte-wrap')")) essayAt = i;
  }
  assert.ok(essayAt > 0, "the paper has a written question");
  // The editor's code may still be on its way when the question appears.
  await driver.waitFor("the answer editor", "return !!document.querySelector('.ProseMirror')");
  const essay = essayPlan();
  await driver.click(".ProseMirror");
  await driver.waitFor("the editor's focus", "return document.activeElement?.classList.contains('ProseMirror')");
  const typingFrom = Date.now();
  await driver.typeHere(essay.rest);
  await driver.press("Home", { modifiers: ["Control"] });
  await driver.typeHere(essay.first);
  await driver.press("End", { modifiers: ["Control"] });
  await driver.typeHere(essay.last);
  figures["exam: essay characters typed"] = essay.text.length;
  figures["exam: essay typing, seconds"] = (Date.now() - typingFrom) / 1000;
  const inEditor = "return document.querySelector('.ProseMirror').textContent";
  await driver.waitFor("the essay in the editor", `${inEditor} === arguments[0]`, [essay.text], { timeout: 20000 }).catch(async (error) => {
    throw new Error(`${error.message}; the editor holds: ${JSON.stringify(await driver.eval(inEditor))}`);
  });
  await driver.screenshot(shot("exam-essay"));

  // A letter held down, then Backspace held for less time: each repeat of the key writes or
  // removes exactly one character, none lost and none doubled.
  await driver.eval(COUNT_KEYDOWNS);
  await driver.holdKey("x", 2500);
  const letters = await driver.waitFor("the held letter's repeats to land", SETTLED_KEYDOWNS, ["x"]);
  assert.ok(letters > 5, `the held letter repeated (${letters} presses)`);
  await driver.waitFor("a letter in the essay for each press", `${inEditor} === arguments[0]`, [essay.text + "x".repeat(letters)], { timeout: 5000 }).catch(async (error) => {
    throw new Error(`${error.message} (${letters} presses); the editor's end: ${JSON.stringify((await driver.eval(inEditor)).slice(essay.text.length))}`);
  });
  await driver.holdKey("Backspace", 1500);
  const erased = await driver.waitFor("the held Backspace's repeats to land", SETTLED_KEYDOWNS, ["Backspace"]);
  assert.ok(erased > 3 && erased < letters, `Backspace repeated, less often than the letter (${erased} of ${letters})`);
  await driver.waitFor("a letter removed for each Backspace", `${inEditor} === arguments[0]`, [essay.text + "x".repeat(letters - erased)], { timeout: 5000 });
  figures["exam: held letter and Backspace, presses"] = `${letters}, ${erased}`;
  await driver.press("Backspace", { times: letters - erased });
  await driver.waitFor("the essay as typed again", `${inEditor} === arguments[0]`, [essay.text], { timeout: 5000 });

  // A paste of text copied in another program: the paper forbids copy and paste, so nothing goes
  // in and the student is told it was counted.
  await driver.setClipboard("Copied from elsewhere.");
  await driver.press("v", { modifiers: ["Control"] });
  await driver.waitFor("the paste's notice", "return document.querySelector('#notification')?.textContent.includes(arguments[0])", [
    "Security violation detected: copy_paste. Violation #1",
  ]);
  assert.equal(await driver.eval(inEditor), essay.text, "the paste left the essay as typed");
  await driver.screenshot(shot("exam-paste"));

  // From the editor to the question before on the pallet, and ArrowRight back to the essay.
  assert.ok(essayAt > 1, "the first question is not the written one");
  await arrowAfterClick(essayAt - 1, "ArrowRight", essayAt);
  assert.equal(await driver.eval(inEditor), essay.text);

  // A flag with a comment typed.
  await driver.click(".question-flag");
  await driver.waitFor("the flag panel's focus", "return document.activeElement?.matches('.flag-panel textarea')");
  await driver.typeHere("The diagram is missing.");
  await driver.screenshot(shot("exam-flag"));
  await driver.click("//div[contains(@class, 'flag-panel')]//button[normalize-space()='Submit flag']");
  await driver.waitFor("the flag's notice", "return document.querySelector('#notification')?.textContent.includes(arguments[0])", [FLAGGED]);

  // The autosave reaches the server.
  const saved = async () => {
    const session = await serverSession(serverUrl, studentId, "type-paper-1");
    const answers = session.responses.map((r) => r.answer ?? "");
    return answers.includes(option) && answers.some((a) => a.includes(essay.text)) ? session : null;
  };
  const savedFrom = Date.now();
  for (;;) {
    if (await saved()) break;
    assert.ok(Date.now() - savedFrom < 30000, "the server never got the answers");
    await sleep(500);
  }
  figures["exam: autosave reached the server, seconds"] = (Date.now() - savedFrom) / 1000;

  // A reload keeps every answer.
  await driver.reload();
  await driver.waitFor("the exam screen again", "return location.pathname === '/exam' && !!document.querySelector('.question-block')");
  await count();
  const stored = await driver.eval("return JSON.parse(localStorage.getItem('responses')).flat(2).map((r) => r.answer)");
  assert.ok(stored.includes(option), "the option survived the reload");
  assert.ok(stored.some((a) => a === `<p>${essay.text}</p>`), "the essay survived the reload");
  assert.equal(await driver.eval("return document.querySelectorAll('.pallet-cell.answered').length"), 2);

  // Back steps on the exam screen go nowhere either.
  const examUrl = await driver.url();
  await driver.eval("document.activeElement?.blur(); return true");
  await driver.press("ArrowLeft", { times: 50, intervalMs: 40, modifiers: ["Alt"] });
  await driver.back();
  await waitOn("/exam", 5000);
  await driver.waitFor("the address to settle on the exam", "return location.href === arguments[0]", [examUrl]);
  // Every entry of the exam screen has the same address: wait until the lock's steps forward have
  // brought the page back to its top entry and nothing moves for a second.
  await driver.eval("window.__roadIdx = { idx: history.state?.idx, since: Date.now() }; return true");
  await driver.waitFor(
    "the back steps to be undone",
    `const idx = history.state?.idx;
     if (idx !== window.__roadIdx.idx) window.__roadIdx = { idx, since: Date.now() };
     return Date.now() - window.__roadIdx.since > 1000;`,
    [],
    { timeout: 15000 },
  );
  await peak("after the reload and back steps");

  // The hand-in: unanswered questions are owed, so the card asks first.
  await driver.click("//button[normalize-space()='Submit']");
  await driver.waitFor("the unanswered warning", "return /You still have \\d+ unanswered questions\\. Submit anyway\\?/.test(document.querySelector('.status-card')?.textContent ?? '')");
  await driver.screenshot(shot("exam-submit"));
  await driver.click("//*[contains(@class, 'status-card')]//button[normalize-space()='Submit']");
  try {
    await waitOn("/result", 20000);
  } catch (error) {
    // What the student saw instead, so a stop here says where the hand-in went.
    const page = await driver.eval(`return {
      href: location.href,
      historyIndex: history.state?.idx ?? null,
      notice: document.querySelector('#notification')?.textContent ?? null,
      card: document.querySelector('.status-card')?.textContent ?? null,
      result: localStorage.getItem('result'),
    }`);
    const session = await serverSession(serverUrl, studentId, "type-paper-1").catch((e) => String(e));
    await driver.screenshot(shot("hand-in-stop")).catch(() => {});
    error.message += `\n  the page: ${JSON.stringify(page)}\n  the server's session: ${JSON.stringify({ status: session?.status, session: typeof session === "string" ? session : undefined })}`;
    throw error;
  }
  await driver.waitFor("the result", "return !!document.querySelector('[data-screen=\"Result\"]')");
  await driver.screenshot(shot("result"));
  await audit("result");
  assert.equal((await serverSession(serverUrl, studentId, "type-paper-1")).status, "SUBMITTED");

  // The review: the "Not answered" filter is chosen on a click.
  await driver.waitFor("the answer review", "return !!document.querySelector('.answer-review .review-filter')");
  const notAnswered = "//button[contains(concat(' ', normalize-space(@class), ' '), ' review-filter ')][starts-with(normalize-space(), 'Not answered')]";
  await driver.click(notAnswered);
  await driver.waitFor("the chosen filter", "return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.classList.contains('review-filter-chosen')", [notAnswered]);
  await driver.screenshot(shot("result-review"));
  await noCrash("on the result");
  await peak("on the result");
  assertClean();
  return figures;
}

/**
 * The second road: Paper 2 (a whole section on one page) under an invigilator. An option chosen,
 * saved, kept over a restart of the app (`restart()` closes it and opens it again on the same
 * computer, its storage kept) in the computer's own copy and on the server; the window hidden for
 * longer than a notice lasts, and the violation's notice there when it is back; the invigilator's
 * pause, resume and extension, then the invigilator's hand-in ending on the result.
 * `invigilate(sessionId, action, body)` sends an order.
 */
export async function walkInvigilatedPaper(driver, { serverUrl, shot, studentId = "CRA/2026/002", start, restart, invigilate }) {
  const figures = {};
  const { audit, assertClean } = screenAuditor(driver);
  await start();
  await signIn(driver, studentId);
  await beginPaper(driver, "Paper 2", (name) => shot(`paper2-${name}`));
  const blocks = await driver.eval("return document.querySelectorAll('.question-block').length");
  assert.ok(blocks > 1, `the whole section shows on one page (${blocks} question shown)`);
  await driver.screenshot(shot("paper2-exam"));
  await audit("exam, a whole section per page");

  // An option in the section, carried to the server by the autosave.
  const option = await driver.eval("return document.querySelector('.question-block .question-options input[type=radio]').value");
  await driver.click(".question-block .question-options .cbt-radio label");
  await driver.waitFor("the option chosen", "return document.querySelector('.question-block .question-options input[type=radio]').checked");
  const savedFrom = Date.now();
  for (;;) {
    const session = await serverSession(serverUrl, studentId, "type-paper-2");
    if (session.responses.some((r) => r.answer === option)) break;
    assert.ok(Date.now() - savedFrom < 30000, "the server never got the option");
    await sleep(500);
  }
  const { sessionId } = await driver.eval("return JSON.parse(localStorage.getItem('exam'))");
  assert.ok(sessionId, "the exam screen holds its session");

  // The app closed and opened again: signed in once more, the paper resumes with the option kept.
  const restartFrom = Date.now();
  await restart();
  // The answers' copy on this computer came through the restart, before any server is asked.
  const kept = await driver.eval("return JSON.parse(localStorage.getItem('responses') ?? '[]').flat(2).map((r) => r?.answer)");
  assert.ok(kept.includes(option), "the stored answers kept the option over the restart");
  await signIn(driver, studentId);
  await beginPaper(driver, "Paper 2", (name) => shot(`paper2-resumed-${name}`));
  figures["paper 2: restart to the exam again, seconds"] = (Date.now() - restartFrom) / 1000;
  await driver.waitFor("the option kept over the restart", "return document.querySelector('.question-block .question-options input[type=radio]').checked");

  // The window hidden for longer than a notice lasts (10 s): back, the student reads that hiding
  // it was counted.
  const hiddenNotice = "Security violation detected: tab_switch. Violation #1";
  await driver.hideWindow(12000);
  const notice = "return document.querySelector('#notification')?.textContent ?? ''";
  await driver.waitFor("the hiding's notice on return", `${notice}.includes(arguments[0])`, [hiddenNotice], { timeout: 5000 }).catch(async (error) => {
    throw new Error(`${error.message}; the notice: ${JSON.stringify(await driver.eval(notice))}`);
  });
  await driver.screenshot(shot("paper2-after-hiding"));

  // The invigilator pauses: the screen is covered until the resume.
  await invigilate(sessionId, "pause");
  await driver.waitFor("the pause overlay", "return document.querySelector('#overlay')?.textContent.includes('Assessment Paused')");
  await driver.screenshot(shot("paper2-paused"));
  await audit("pause overlay");
  await invigilate(sessionId, "resume");
  await driver.waitFor("the pause lifted", "return !document.querySelector('#overlay')?.textContent.includes('Assessment Paused')");

  // Two minutes more.
  const timeLeft = () => driver.eval("return Number(localStorage.getItem('time'))");
  const before = await timeLeft();
  const extendFrom = Date.now();
  await invigilate(sessionId, "extend", { seconds: 120 });
  await driver.waitFor("the extension's notice", "return document.querySelector('#notification')?.textContent.includes(arguments[0])", [
    "The invigilator has extended your exam time.",
  ]);
  const after = await timeLeft();
  const passed = Math.ceil((Date.now() - extendFrom) / 1000) + 1;
  assert.ok(after >= before + 120 - passed, `the time left grew by the extension (${before} s, then ${after} s, ${passed} s later)`);

  // The invigilator hands the paper in: the result follows, and the server holds the option.
  await invigilate(sessionId, "submit");
  await waitOnScreen(driver, "/result", 20000);
  await driver.waitFor("the result", "return !!document.querySelector('[data-screen=\"Result\"]')");
  await driver.screenshot(shot("paper2-result"));
  const handedIn = await serverSession(serverUrl, studentId, "type-paper-2");
  assert.equal(handedIn.status, "SUBMITTED");
  assert.ok(handedIn.responses.some((r) => r.answer === option), "the hand-in kept the option");
  assertClean();
  return figures;
}

/**
 * The road of a paper that allows copy and paste (the open paper of the test school, see
 * startReferenceServer's `openPaper`): text copied in another program and pasted into the essay
 * with Ctrl+V, more with Shift+Insert, the essay copied out again with Ctrl+A and Ctrl+C; no
 * violation is counted, and the server's saved answer holds the pasted text.
 */
export async function walkOpenPaper(driver, { serverUrl, shot, start, studentId, paperLabel, typeId }) {
  await start();
  await signIn(driver, studentId);
  await beginPaper(driver, paperLabel);
  await driver.waitFor("the essay's editor", "return !!document.querySelector('.ProseMirror')");
  await driver.click(".ProseMirror");
  await driver.waitFor("the editor's focus", "return document.activeElement?.classList.contains('ProseMirror')");
  // A typed trailing space is kept as a no-break space until more text follows.
  const inEditor = "return document.querySelector('.ProseMirror').textContent.replace(/\\u00a0/g, ' ')";
  const holds = async (what, text) =>
    driver.waitFor(what, `${inEditor} === arguments[0]`, [text], { timeout: 10000 }).catch(async (error) => {
      throw new Error(`${error.message}; the editor holds: ${JSON.stringify(await driver.eval(inEditor))}`);
    });

  const typed = "Market day: ";
  const first = "Yams arrive stacked on bicycles.";
  const second = "Peppers glow in woven trays.";
  await driver.typeHere(typed);
  await driver.setClipboard(first);
  await driver.press("v", { modifiers: ["Control"] });
  await holds("the Ctrl+V paste in the essay", typed + first);
  await driver.typeHere(" ");
  await driver.setClipboard(second);
  await driver.pressOnKeyboard("Shift+Insert");
  const essay = `${typed}${first} ${second}`;
  await holds("the Shift+Insert paste in the essay", essay);

  // Copied out: what another program reads is the essay as written.
  await driver.press("a", { modifiers: ["Control"] });
  await driver.press("c", { modifiers: ["Control"] });
  const copiedFrom = Date.now();
  let copied;
  while ((copied = await driver.getClipboard()) !== essay) {
    assert.ok(Date.now() - copiedFrom < 5000, `the clipboard holds ${JSON.stringify(copied)} after Ctrl+C, not the essay`);
    await sleep(100);
  }
  await driver.press("End", { modifiers: ["Control"] });
  await driver.screenshot(shot("open-paper-pasted"));

  // The answer saved on the server is the pasted one, and nothing was counted against the student.
  const savedFrom = Date.now();
  let session;
  for (;;) {
    session = await serverSession(serverUrl, studentId, typeId);
    if (session.responses.some((r) => r.answer === `<p>${essay}</p>`)) break;
    assert.ok(Date.now() - savedFrom < 30000, `the server never got the pasted essay: ${JSON.stringify(session.responses)}`);
    await sleep(500);
  }
  assert.equal(session.violations, 0, "copy and paste were counted as violations");
  const notice = await driver.eval("return document.querySelector('#notification')?.textContent ?? ''");
  assert.ok(!notice.includes("Security violation"), `the student was told of a violation: ${JSON.stringify(notice)}`);
}

/**
 * The road of a paper taken in fullscreen (the entrance paper, handed in at its third violation):
 * on the exam screen the student presses Escape at the keyboard, as to close a dialog. The key
 * reaches the page, and nothing is counted against the student: in the host's window, full screen
 * by itself, Escape leaves nothing (an element fullscreen the page asked for there would have
 * ended on it and counted an exit); in a browser the page's fullscreen is still whole.
 */
export async function walkFullscreenPaper(driver, { serverUrl, shot, start, studentId = "CRA/2026/004" }) {
  await start();
  await signIn(driver, studentId);
  await beginPaper(driver, "Entrance Paper");
  await driver.evalAsync(SETTLE);
  await driver.eval(COUNT_KEYDOWNS);
  await driver.pressOnKeyboard("Escape");
  await driver.waitFor("the Escape in the page", SETTLED_KEYDOWNS, ["Escape"], { timeout: 5000 });
  // Room for a report that must not come.
  await sleep(1500);
  const page = await driver.eval(`return {
    notice: document.querySelector('#notification')?.textContent ?? '',
    coversScreen: innerWidth >= screen.width - 1 && innerHeight >= screen.height - 1,
    path: location.pathname,
  }`);
  await driver.screenshot(shot("fullscreen-paper-escape"));
  assert.ok(!page.notice.includes("Security violation"), `the student was told of a violation: ${JSON.stringify(page.notice)}`);
  assert.equal(page.path, "/exam");
  if (driver.engine === "webkit") assert.ok(page.coversScreen, "the host's window still covers the screen");
  assert.equal((await serverSession(serverUrl, studentId, "type-entrance")).violations, 0, "the server counted a violation");
}
