// Benchmark: typing into an essay of a large paper, against the floor of the editor itself.
// The paper has 200 questions, 100 of them essays already holding about 5 KB of answer HTML each.
// Measures, in Chromium, the time from each keydown to the frame after the answer reached the store
// and local storage (both the unsaved-answer record and the whole responses copy are checked at the
// end), and in the same run and browser the same keystrokes on a bare page holding only the answer
// editor's document with the same extensions, styles and 5 KB answer (the floor). The two pages
// take turns in blocks of keys, so a busy computer weighs on both alike; then both again under 4×
// CPU throttling. Also the time to open the exam screen on that paper. Prints p50 and p95 and the
// ratios. Run: node e2e/bench/keystroke.mjs (needs the test build of the UI and the gallery build:
// scripts/suites/40-browser.sh builds both, or CBT_E2E_UI_DIST and CBT_E2E_GALLERY_DIST name
// others). KEYSTROKES (default 200) per page and rate, OPENS (default 7) loads of the exam screen.
// With --profile it then types 100 more keys on each page under the CPU profiler and the trace and
// prints where each page's time went.
import { launchBrowser } from "../lib/browser.mjs";
import { startStaticServer } from "../lib/staticServer.mjs";
import { GALLERY } from "../lib/testRig.mjs";
import { bigPaper, openExamScreen, percentile, seedBigPaper } from "../lib/bigPaper.mjs";
import { installProbe, LETTERS } from "../lib/keystrokeProbe.mjs";
import { selfTime, startProfiling, traceTotals } from "../lib/profile.mjs";

const KEYSTROKES = Number(process.env.KEYSTROKES || 200);
const OPENS = Number(process.env.OPENS || 7);
const BLOCK = 25;


/** Types `count` letters into the focused editor of `page`, each after the last one's frame. */
async function typeKeys(page, count, from) {
  const already = await page.evaluate(() => window.__latencies.length);
  for (let i = 0; i < count; i++) {
    await page.keyboard.type(LETTERS[(from + i) % 10]);
    await page.waitForFunction((n) => window.__latencies.length >= n, already + i + 1, { polling: "raf" });
  }
}

async function takeLatencies(page) {
  const figures = await page.evaluate(() => {
    const taken = { latencies: window.__latencies, work: window.__work };
    window.__latencies = [];
    window.__work = [];
    return taken;
  });
  return figures;
}

/** Both pages type KEYSTROKES keys, taking turns in blocks; returns the figures of each. */
async function typeOnBoth(exam, floor, typedSoFar) {
  for (let done = 0; done < KEYSTROKES; done += BLOCK) {
    const n = Math.min(BLOCK, KEYSTROKES - done);
    await floor.bringToFront();
    await typeKeys(floor, n, typedSoFar + done);
    await exam.bringToFront();
    await typeKeys(exam, n, typedSoFar + done);
  }
  return { exam: await takeLatencies(exam), floor: await takeLatencies(floor) };
}

const PROFILE = process.argv.includes("--profile");

/** Types 100 keys on `page` under the CPU profiler and the trace; prints where the time went. */
async function profileKeys(context, page, name, from) {
  await page.bringToFront();
  const stop = await startProfiling(await context.newCDPSession(page));
  await typeKeys(page, 100, from);
  const { profile, events } = await stop();
  await takeLatencies(page);
  const ms = (n) => `${(n / 100).toFixed(2).padStart(7)} ms`;
  console.log(`\n${name}, 100 keys profiled, per key:`);
  for (const [event, t] of traceTotals(events).slice(0, 10)) console.log(`  ${event.padEnd(40)}${ms(t)}`);
  const fn = (f) => `${f.functionName || "(anonymous)"} ${f.url ? f.url.split("/").pop() : ""}:${f.lineNumber + 1}`;
  console.log("  sampled self time by function:");
  for (const [where, t] of selfTime(profile, fn).slice(0, 15)) console.log(`  ${where.slice(0, 60).padEnd(62)}${ms(t)}`);
}

const { essayHtml } = bigPaper();
const app = await startStaticServer();
const gallery = await startStaticServer(process.env.CBT_E2E_GALLERY_DIST || GALLERY);
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await seedBigPaper(context);
  const page = await context.newPage();

  const opens = [];
  for (let i = 0; i < OPENS; i++) {
    opens.push(await openExamScreen(page, app.url));
  }

  await page.locator(".pallet-cell").nth(1).click();
  await page.locator(".ProseMirror").first().click();
  await page.keyboard.press("End");
  await page.evaluate(installProbe);
  const before = await page.evaluate(() => localStorage.getItem("responses").length);

  const floor = await context.newPage();
  await floor.goto(`${gallery.url}/editor-floor.html?value=${encodeURIComponent(essayHtml)}`);
  await floor.locator(".ProseMirror").click();
  await floor.keyboard.press("End");
  await floor.evaluate(installProbe);

  const plain = await typeOnBoth(page, floor, 0);
  // Each keystroke lands at once in the session's record of unsaved answers; the whole responses
  // copy follows within a quarter of a second.
  const typed = Array.from({ length: KEYSTROKES }, (_, i) => LETTERS[i % 10]).join("");
  const stored = await page.evaluate(async (text) => {
    const unsaved = localStorage.getItem("unsavedAnswers:bench-session") ?? "";
    await new Promise((r) => setTimeout(r, 400));
    return unsaved.includes(text) && localStorage.getItem("responses").includes(text);
  }, typed);
  if (!stored) throw new Error("the typed text did not reach local storage");

  const throttles = [];
  for (const target of [page, floor]) {
    const cdp = await context.newCDPSession(target);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    throttles.push(cdp);
  }
  const slow = await typeOnBoth(page, floor, KEYSTROKES);
  for (const cdp of throttles) await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });

  const f = (n) => `${n.toFixed(1).padStart(6)} ms`;
  const line = (label, values) =>
    `${label}: p50 ${f(percentile(values, 50))}, p95 ${f(percentile(values, 95))}, max ${f(Math.max(...values))}`;
  console.log(`paper: 200 questions, 100 essays of ${Math.round(essayHtml.length / 1024)} KB; local storage copy ${Math.round(before / 1024)} KB`);
  console.log(`open the exam screen (${OPENS} loads): p50 ${percentile(opens, 50)} ms, max ${Math.max(...opens)} ms (goal p50 <= 250 ms)`);
  for (const [name, run] of [["CPU at full speed", plain], ["CPU throttled 4x", slow]]) {
    console.log(`\n${name}, keydown to painted frame (${run.exam.latencies.length} keys each, in blocks of ${BLOCK} taking turns):`);
    console.log(line("  exam screen (store, local storage)", run.exam.latencies));
    console.log(line("  floor: bare editor page           ", run.floor.latencies));
    console.log(line("  exam screen, work only            ", run.exam.work));
    console.log(line("  floor, work only                  ", run.floor.work));
    const ratio = (p) => (percentile(run.exam.latencies, p) / percentile(run.floor.latencies, p)).toFixed(2);
    console.log(`  exam/floor: p50 ${ratio(50)}x, p95 ${ratio(95)}x (goal p95 <= 1.25x)`);
  }
  if (PROFILE) {
    await profileKeys(context, page, "exam screen", 2 * KEYSTROKES);
    await profileKeys(context, floor, "floor: bare editor page", 2 * KEYSTROKES);
  }
  await context.close();
} finally {
  await browser.close();
  await app.close();
  await gallery.close();
}
