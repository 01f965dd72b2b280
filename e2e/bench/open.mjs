// Benchmark: opening the exam screen on the big paper (200 questions, 100 essays of about 5 KB),
// from the page load until the first question and the whole pallet are shown.
//
//   node e2e/bench/open.mjs [build ...]      OPENS (default 15) loads of each build
//   node e2e/bench/open.mjs --profile [build] one load under the CPU profiler and the trace
//
// Each build is a folder of the built UI (default: the test build). With two or more, the loads
// take turns build by build, so a busy computer weighs on all alike; p50 and p95 of each are
// printed with the load average. --profile prints where one opening spends its time: the
// browser's own counters (script, layout, style), the trace's top-level task kinds, and the
// script's self time by file and by function.
import { loadavg } from "node:os";
import { basename, resolve } from "node:path";
import { launchBrowser } from "../lib/browser.mjs";
import { openExamScreen, percentile, seedBigPaper } from "../lib/bigPaper.mjs";
import { selfTime, startProfiling, traceTotals } from "../lib/profile.mjs";
import { startStaticServer, UI_DIST } from "../lib/staticServer.mjs";

const OPENS = Number(process.env.OPENS || 15);
const args = process.argv.slice(2);
const profile = args.includes("--profile");
const builds = args.filter((a) => a !== "--profile").map((dir) => resolve(dir) + "/");
if (builds.length === 0) builds.push(UI_DIST);

const load = () => loadavg().map((n) => n.toFixed(2)).join(" ");
const ms = (n) => `${Math.round(n)} ms`.padStart(8);

async function profileOnce(browser, build) {
  const app = await startStaticServer(build);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await seedBigPaper(context);
  const page = await context.newPage();
  try {
    await openExamScreen(page, app.url); // the first load warms the browser, as a student's has been
    await page.goto("about:blank");
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const stop = await startProfiling(cdp);
    const took = await openExamScreen(page, app.url);
    // The script fetched by the time the screen was shown (what is fetched later does not count).
    const bytes = await page.evaluate(() =>
      performance.getEntriesByType("resource").filter((r) => r.name.endsWith(".js")).map((r) => [r.name.split("/").pop(), r.decodedBodySize]),
    );
    const { profile: cpuProfile, events } = await stop();
    const metrics = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));

    console.log(`${build}: one opening ${took} ms (load average ${load()})`);
    console.log("  browser counters for the page's life:");
    for (const name of ["ScriptDuration", "LayoutDuration", "RecalcStyleDuration", "TaskDuration"]) {
      console.log(`    ${name.padEnd(22)}${ms(metrics[name] * 1000)}`);
    }
    console.log(`    JSHeapUsedSize        ${(metrics.JSHeapUsedSize / 1e6).toFixed(1)} MB`);
    console.log("  trace, summed by event:");
    for (const [name, t] of traceTotals(events).slice(0, 12)) console.log(`    ${name.padEnd(30)}${ms(t)}`);
    console.log("  script fetched by the time the screen was shown:");
    for (const [name, size] of bytes) console.log(`    ${name.padEnd(40)}${(size / 1024).toFixed(0).padStart(6)} KB`);
    console.log("  sampled self time by file:");
    const file = (f) => (f.url ? basename(f.url) : `(${f.functionName || "native"})`);
    for (const [name, t] of selfTime(cpuProfile, file).slice(0, 10)) console.log(`    ${name.padEnd(40)}${ms(t)}`);
    console.log("  sampled self time by function:");
    const fn = (f) => `${f.functionName || "(anonymous)"} ${f.url ? basename(f.url) : ""}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
    for (const [name, t] of selfTime(cpuProfile, fn).slice(0, 20)) console.log(`    ${name.slice(0, 70).padEnd(72)}${ms(t)}`);
  } finally {
    await context.close();
    await app.close();
  }
}

async function compare(browser) {
  const runs = [];
  for (const build of builds) {
    const app = await startStaticServer(build);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await seedBigPaper(context);
    const page = await context.newPage();
    await openExamScreen(page, app.url); // warm-up load, not counted
    runs.push({ build, app, context, page, opens: [] });
  }
  const loads = [load()];
  for (let i = 0; i < OPENS; i++) {
    for (const run of runs) {
      await run.page.bringToFront();
      run.opens.push(await openExamScreen(run.page, run.app.url));
    }
    if (i % 5 === 4) loads.push(load());
  }
  console.log(`open the exam screen, ${OPENS} loads of each build taking turns (goal p50 <= 250 ms)`);
  console.log(`load average (1, 5, 15 min) during the run: ${loads.join(" | ")}`);
  for (const run of runs) {
    console.log(`  ${run.build}: p50 ${percentile(run.opens, 50)} ms, p95 ${percentile(run.opens, 95)} ms, max ${Math.max(...run.opens)} ms`);
    await run.context.close();
    await run.app.close();
  }
}

const browser = await launchBrowser();
try {
  if (profile) await profileOnce(browser, builds[0]);
  else await compare(browser);
} finally {
  await browser.close();
}
