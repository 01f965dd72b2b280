// Benchmark: typing into an essay of the big paper in the host's own window (WebKit, the
// automation build under WebKit's WebDriver), against the floor of the editor itself: the bare page
// holding only the answer editor with the same extensions and the same 5 KB answer, loaded in the
// same window at the app's origin. Keys are real key events from the driver, one at a time, each
// measured in the page from its keydown to the frame that shows it (e2e/lib/keystrokeProbe.mjs, the
// probe of the Chromium benchmark). The two pages take turns in blocks of keys, so a busy computer
// weighs on both alike; WebKit has no CPU throttling to ask for, so there is no slowed run here.
// At the end the exam screen's local copy must hold every key typed there.
// Run: e2e/bench/keystroke-window.sh (builds the host that packs the bare page; see there).
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { makeHostEnvironment } from "../host/lib/hostEnvironment.mjs";
import { endSession, newSession, startDriver } from "../host/lib/webdriver.mjs";
import { bigPaper, bigPaperStorage, percentile } from "../lib/bigPaper.mjs";
import { seleniumDriver } from "../lib/driver.mjs";
import { installProbe, LETTERS } from "../lib/keystrokeProbe.mjs";

const KEYSTROKES = Number(process.env.KEYSTROKES || 200);
const BLOCK = Number(process.env.BLOCK || 50);
const HOST = process.env.CBT_TEST_HOST;
assert.ok(HOST, "CBT_TEST_HOST names the host that packs the bare editor page (e2e/bench/keystroke-window.sh builds it)");

const APP = "cbt://localhost";
const { essayHtml } = bigPaper();

const desktop = makeHostEnvironment();
const driver = await startDriver(desktop.env);
const session = await newSession(driver, HOST);
const page = seleniumDriver(session);

/** Puts the caret at the end of the page's (first) editor and starts measuring its keys. */
async function readyToType() {
  await page.click(".ProseMirror");
  await page.press("End", { modifiers: ["Control"] });
  await page.eval(`(${installProbe})(); return true`);
}

async function openExam() {
  await page.navigate(`${APP}/exam`);
  await page.waitFor("the exam screen and its pallet", "return document.querySelectorAll('.pallet-cell').length === 200 && !!document.querySelector('.question-block')");
  // The second question is an essay holding the 5 KB answer.
  await (await session.findElements(By.css(".pallet-cell")))[1].click();
  await page.waitFor("the essay's editor", "return !!document.querySelector('.ProseMirror')");
  await readyToType();
}

async function openFloor() {
  await page.navigate(`${APP}/editor-floor.html?value=${encodeURIComponent(essayHtml)}`);
  await page.waitFor("the bare editor", "return !!document.querySelector('.ProseMirror')");
  await readyToType();
}

/** Types `count` letters, each once the last one's frame is measured; returns what the page measured. */
async function typeKeys(count, from) {
  let text = "";
  for (let i = 0; i < count; i++) {
    const letter = LETTERS[(from + i) % 10];
    text += letter;
    await page.typeHere(letter);
    await page.waitFor("the key's frame", "return window.__latencies.length >= arguments[0]", [i + 1], { interval: 5 });
  }
  const measured = await page.eval("return { latencies: window.__latencies, work: window.__work }");
  return { ...measured, text };
}

try {
  await page.waitFor("the app", `return location.origin === '${APP}' && document.readyState === 'complete'`);
  await page.eval("for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value); return true", bigPaperStorage());

  const exam = { latencies: [], work: [] };
  const floor = { latencies: [], work: [] };
  const typedInExam = [];
  for (let done = 0; done < KEYSTROKES; done += BLOCK) {
    const n = Math.min(BLOCK, KEYSTROKES - done);
    await openFloor();
    const f = await typeKeys(n, done);
    floor.latencies.push(...f.latencies);
    floor.work.push(...f.work);
    await openExam();
    const e = await typeKeys(n, done);
    exam.latencies.push(...e.latencies);
    exam.work.push(...e.work);
    typedInExam.push(e.text);
    // The unsaved-answer record holds each key at once; the whole copy follows within a moment.
    await page.waitFor("the typed keys in local storage", "return arguments[0].every((t) => localStorage.getItem('responses').includes(t) && (localStorage.getItem('unsavedAnswers:bench-session') ?? '').includes(t))", [typedInExam], { timeout: 5000 });
  }

  const ms = (n) => `${n.toFixed(1).padStart(6)} ms`;
  const line = (label, values) => `${label}: p50 ${ms(percentile(values, 50))}, p95 ${ms(percentile(values, 95))}, max ${ms(Math.max(...values))}`;
  console.log(`host window (WebKit), paper of 200 questions, 100 essays of ${Math.round(essayHtml.length / 1024)} KB`);
  console.log(`keydown to painted frame (${exam.latencies.length} keys each, in blocks of ${BLOCK} taking turns):`);
  console.log(line("  exam screen (store, local storage)", exam.latencies));
  console.log(line("  floor: bare editor page           ", floor.latencies));
  console.log(line("  exam screen, work only            ", exam.work));
  console.log(line("  floor, work only                  ", floor.work));
  const ratio = (p) => (percentile(exam.latencies, p) / percentile(floor.latencies, p)).toFixed(2);
  console.log(`  exam/floor: p50 ${ratio(50)}x, p95 ${ratio(95)}x (goal p95 <= 1.25x)`);
} finally {
  await endSession(session);
  await driver.stop();
  desktop.remove();
}
