// Benchmark: what typing leaves behind in the JavaScript heap.
// A student on Paper 2 of the demo data (the reference server running, so the answers are saved as
// they are typed) writes into its first essay in bursts of 20 to 40 characters, a pause after each
// burst long enough to close its undo group. After every CHARS characters a garbage collection is
// forced over the DevTools protocol and the heap in use is read; what stays after a collection is
// what the page holds on to. Prints the heap at each step and the growth per 1,000 characters, over
// the first half and over the second (the editor's undo history fills during the first: it keeps
// 100 groups, and its growth then stops by design).
// With SNAPSHOTS=1 it also takes heap snapshots at the middle and at the end and prints what the
// objects made in between and still alive are, by constructor, with a retaining path of each of the
// largest groups.
//
// Run: node e2e/bench/heap.mjs [UI build folder ...]   (CHARS per step, default 1000; STEPS, default
//   6; PAUSE_MS between bursts, default 600; uses CBT_E2E_SERVER_PORT for the reference server)
//   Each build folder named (default: the test build, scripts/suites/40-browser.sh) is measured in
//   turn in the same run, against a fresh server, and a closing table puts them side by side: two
//   builds of the same test port compare a change.
import path from "node:path";
import os from "node:os";
import fs from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { launchBrowser, openPage } from "../lib/browser.mjs";
import { playwrightDriver } from "../lib/driver.mjs";
import { beginPaper, signIn } from "../lib/examRoad.mjs";
import { grownObjects, retainerPath, takeHeapSnapshot } from "../lib/heapSnapshot.mjs";
import { typingBursts } from "../lib/typingBursts.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { startStaticServer, UI_DIST } from "../lib/staticServer.mjs";

const CHARS = Number(process.env.CHARS || 1000);
const STEPS = Number(process.env.STEPS || 6);
const PAUSE_MS = Number(process.env.PAUSE_MS || 600);
const SNAPSHOTS = process.env.SNAPSHOTS === "1";
const STUDENT = "CRA/2026/002";

const kb = (bytes) => (bytes / 1024).toFixed(0).padStart(6);

/** Measures the build in `dist`; resolves to its growth per 1,000 characters in each half, in KB. */
async function measure(dist) {
  const server = await startReferenceServer();
  const app = await startStaticServer(dist);
  const browser = await launchBrowser();
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), "cbt-heap-"));
  try {
    const { context, page } = await openPage(browser);
    const cdp = await context.newCDPSession(page);
    await cdp.send("HeapProfiler.enable");
    const driver = playwrightDriver(page);
    await page.goto(app.url + "/");
    await signIn(driver, STUDENT);
    await beginPaper(driver, "Paper 2", (name) => path.join(shots, `${name}.png`));
    // Forward through the pallet to the question with the essay.
    const cells = await page.locator(".pallet-cell").count();
    for (let i = 0; i < cells && !(await page.locator(".ProseMirror").count()); i++) await page.locator(".pallet-cell").nth(i).click();
    const editor = page.locator(".ProseMirror").first();
    await editor.click();
    await page.keyboard.press("Control+End");

    const heapUsed = async () => {
      await cdp.send("HeapProfiler.collectGarbage");
      const { usedSize } = await cdp.send("Runtime.getHeapUsage");
      return usedSize;
    };

    const burst = typingBursts();
    let typed = 0;
    const typeChars = async (count) => {
      const goal = typed + count;
      while (typed < goal) {
        const text = burst().slice(0, goal - typed);
        await page.keyboard.type(text);
        typed += text.length;
        await sleep(PAUSE_MS);
      }
    };

    // A first step settles the screen (lazy parts, the first saves) before the figures start.
    await typeChars(200);
    const heaps = [await heapUsed()];
    console.log(`\n${dist}\nChromium, Paper 2, its first essay: ${STEPS} steps of ${CHARS} characters, bursts of 20-40 with ${PAUSE_MS} ms after each`);
    console.log("chars typed\tJS heap after GC (KB)\tgrowth in the step (bytes per character)");
    console.log(`0\t${kb(heaps[0])}`);
    let middle = null;
    for (let step = 1; step <= STEPS; step++) {
      await typeChars(CHARS);
      heaps.push(await heapUsed());
      console.log(`${step * CHARS}\t${kb(heaps[step])}\t${((heaps[step] - heaps[step - 1]) / CHARS).toFixed(0)}`);
      if (SNAPSHOTS && step === Math.floor(STEPS / 2)) middle = await takeHeapSnapshot(cdp);
    }
    const half = Math.floor(STEPS / 2);
    const perThousand = (from, to) => (((heaps[to] - heaps[from]) / ((to - from) * CHARS)) * 1000) / 1024;
    console.log(`growth per 1,000 characters: first half ${perThousand(0, half).toFixed(1)} KB, second half ${perThousand(half, STEPS).toFixed(1)} KB`);

    const undo = await page.evaluate(() => {
      const state = document.querySelector(".ProseMirror")?.editor?.state;
      const done = state?.plugins.find((p) => p.key.startsWith("history$"))?.getState(state)?.done;
      return { groups: done?.eventCount, items: done?.items.length };
    });
    console.log(`undo history at the end: ${undo.groups} groups, ${undo.items} items`);

    if (SNAPSHOTS) {
      const end = await takeHeapSnapshot(cdp);
      const grown = grownObjects(middle, end);
      const total = grown.reduce((n, g) => n + g.bytes, 0);
      console.log(`\nobjects made over the second half and alive at the end: ${kb(total)} KB`);
      for (const group of grown.slice(0, 15)) {
        console.log(`${kb(group.bytes)} KB ${String(group.count).padStart(7)}  ${group.kind}`);
      }
      for (const group of grown.slice(0, 6)) {
        console.log(`\n${group.kind}: one of them is held by`);
        for (const line of retainerPath(end, group.samples.at(-1))) console.log(`    ${line}`);
      }
    }

    const text = await editor.evaluate((e) => e.textContent.length);
    if (text < typed) throw new Error(`the editor holds ${text} characters of the ${typed} typed`);
    await context.close();
    return { first: perThousand(0, half), second: perThousand(half, STEPS), end: heaps.at(-1) };
  } finally {
    await browser.close();
    await app.close();
    await server.stop();
    fs.rmSync(shots, { recursive: true, force: true });
  }
}

const builds = process.argv.length > 2 ? process.argv.slice(2).map((dir) => path.resolve(dir) + "/") : [UI_DIST];
const results = [];
for (const dist of builds) results.push(await measure(dist));
console.log(`\nJS heap growth after GC per 1,000 characters typed (KB): first half, second half; heap at the end`);
builds.forEach((dist, i) => {
  const { first, second, end } = results[i];
  console.log(`${first.toFixed(1).padStart(8)} ${second.toFixed(1).padStart(8)} ${kb(end)} KB  ${dist}`);
});
