// Benchmark: memory over a long exam. A student on Paper 2 of the demo data writes the three essays
// of its last section: every 3 seconds 20 to 40 characters typed with real key events into one of
// them, and every 30 seconds a move to the next essay (a click into it, Ctrl+End). At every sample
// it prints the DOM's element count, the characters typed so far and the engine's memory:
//   webkit (default): the host's own window (the automation build) under WebDriver; the private
//     memory and Pss of the host's web process, from /proc/<pid>/smaps_rollup. WebKit offers the page
//     no heap figures and no way to collect garbage, so these include whatever is not collected yet.
//   chromium: Debian's Chromium over playwright-core on the same scenario; through the DevTools
//     protocol a garbage collection is forced before each sample, then the JS heap in use, the DOM
//     nodes alive (detached ones included) and the event listeners are read: what stays after a
//     collection is what the page holds on to, apart from what is merely not collected yet.
// At the end the editors must hold every character typed, and the server every answer; then each
// memory figure's growth over the first and the second half of the run, and its trend through the
// second half's samples.
//
// Run: node e2e/bench/soak.mjs [minutes]   (default 4; SAMPLE_SECONDS, default 30; ENGINE;
//   TYPE_SECONDS and MOVE_SECONDS, default 3 and 30)
//   webkit needs a display and build/host/tav-cbt-automation (or CBT_TEST_HOST), and takes the
//   window tests' fixed ports; chromium needs the test build of the UI (scripts/suites/40-browser.sh)
//   and uses CBT_E2E_SERVER_PORT.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchBrowser, openPage } from "../lib/browser.mjs";
import { playwrightDriver, seleniumDriver } from "../lib/driver.mjs";
import { beginPaper, signIn } from "../lib/examRoad.mjs";
import { serverSession } from "../lib/flows.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { childrenOf } from "../host/lib/hostEnvironment.mjs";
import { startStaticServer } from "../lib/staticServer.mjs";
import { typingBursts } from "../lib/typingBursts.mjs";

const MINUTES = Number(process.argv[2] || process.env.SOAK_MINUTES || 4);
const SAMPLE_SECONDS = Number(process.env.SAMPLE_SECONDS || 30);
const ENGINE = process.env.ENGINE || "webkit";
const STUDENT = "CRA/2026/002";
// A faster pace packs a long exam's typing into a short run (the editor's undo history keeps
// 100 groups of typing, each group a burst of keys with half a second of quiet around it).
const TYPE_EVERY = Number(process.env.TYPE_SECONDS || 3) * 1000;
const MOVE_EVERY = Number(process.env.MOVE_SECONDS || 30) * 1000;
const ESSAYS = ["q-science-4", "q-science-5", "q-science-6"];

const mb = (kb) => (kb / 1024).toFixed(1);

/** The fields of /proc/<pid>/smaps_rollup, in kB. */
function smapsRollup(pid) {
  const fields = {};
  for (const line of fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").split("\n")) {
    const match = /^(\w+):\s+(\d+) kB/.exec(line);
    if (match) fields[match[1]] = Number(match[2]);
  }
  return fields;
}


// SOAK_GC_LOG=<file>: the web process's JavaScript engine writes a line per garbage collection
// (heap size before and after) there, the one view into WebKit's heap the page cannot get itself.
const GC_LOG = process.env.SOAK_GC_LOG;

/** WebKit's driver as startDriver starts it, but with the hosts' output (and so the GC log) kept. */
async function startLoggingDriver(env) {
  const { spawn } = await import("node:child_process");
  const { freePort, waitFor } = await import("../host/lib/webdriver.mjs");
  const port = await freePort();
  const log = fs.openSync(GC_LOG, "w");
  const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...env, JSC_logGC: "true" },
    stdio: ["ignore", log, log],
  });
  const base = `http://127.0.0.1:${port}`;
  await waitFor("the WebDriver service", async () => (await fetch(`${base}/status`)).ok);
  return {
    base,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await new Promise((resolve) => child.once("exit", resolve));
      }
      fs.closeSync(log);
    },
  };
}

/** Opens the webkit host window; returns { driver, memory(), close() }. */
async function openWebKit() {
  const { hostBinary, hostProcesses, makeHostEnvironment } = await import("../host/lib/hostEnvironment.mjs");
  const { startRecordingProxy } = await import("../host/lib/recordingProxy.mjs");
  const { endSession, freePort, newSession, startDriver } = await import("../host/lib/webdriver.mjs");
  const upstreamPort = await freePort();
  // The packed UI talks to 127.0.0.1:4000.
  const proxy = await startRecordingProxy({ port: 4000, upstreamPort });
  const server = await startReferenceServer({ port: upstreamPort });
  const desktop = makeHostEnvironment();
  const earlier = new Set(hostProcesses());
  const webdriver = GC_LOG ? await startLoggingDriver(desktop.env) : await startDriver(desktop.env);
  const session = await newSession(webdriver, hostBinary);
  const [host] = hostProcesses().filter((pid) => !earlier.has(pid));
  const driver = seleniumDriver(session);
  await driver.navigate("cbt://localhost/");
  return {
    driver,
    serverUrl: server.url,
    columns: ["web Pss MB", "web private dirty MB", "web private clean MB", "host Pss MB"],
    async memory() {
      const web = childrenOf(host).find((child) => child.name.startsWith("WebKitWebProces"));
      const w = smapsRollup(web.pid);
      const h = smapsRollup(host);
      return [mb(w.Pss), mb(w.Private_Dirty), mb(w.Private_Clean), mb(h.Pss)];
    },
    async close() {
      await endSession(session);
      await webdriver.stop();
      await proxy.close();
      await server.stop();
      desktop.remove();
    },
  };
}

/** Opens the page in Chromium with a DevTools session; returns { driver, memory(), close() }. */
async function openChromium() {
  const server = await startReferenceServer();
  const app = await startStaticServer();
  const browser = await launchBrowser();
  const { context, page } = await openPage(browser);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  await page.goto(app.url + "/");
  return {
    driver: playwrightDriver(page),
    serverUrl: server.url,
    columns: ["JS heap after GC MB", "DOM nodes alive", "event listeners", "documents"],
    async memory() {
      await cdp.send("HeapProfiler.collectGarbage");
      const { metrics } = await cdp.send("Performance.getMetrics");
      const metric = Object.fromEntries(metrics.map((m) => [m.name, m.value]));
      return [mb(metric.JSHeapUsedSize / 1024), metric.Nodes, metric.JSEventListeners, metric.Documents];
    },
    async close() {
      await browser.close();
      await app.close();
      await server.stop();
    },
  };
}

// The DOM's size, the answers' copy in local storage, and the undo history the three editors hold
// (groups of typing and the steps in them; the editor keeps at most 100 groups each).
const PAGE_FIGURES = `
  const history = [...document.querySelectorAll('.ProseMirror')].map((dom) => {
    const state = dom.editor?.state;
    const plugin = state?.plugins.find((p) => p.key.startsWith('history$'));
    return plugin?.getState(state)?.done;
  });
  return [
    document.getElementsByTagName('*').length,
    (localStorage.getItem('responses') ?? '').length,
    history.reduce((n, done) => n + (done?.eventCount ?? 0), 0),
    history.reduce((n, done) => n + (done?.items.length ?? 0), 0),
  ];`;
const EDITOR_TEXTS = `return [...document.querySelectorAll('.ProseMirror')].map((e) => e.textContent.replace(/\\u00a0/g, ' '))`;

const shots = fs.mkdtempSync(path.join(os.tmpdir(), "cbt-soak-"));
const engine = ENGINE === "chromium" ? await openChromium() : await openWebKit();
const { driver } = engine;
try {
  await signIn(driver, STUDENT);
  await beginPaper(driver, "Paper 2", (name) => path.join(shots, `${name}.png`));
  // Forward through the pallet to the section with the three essays.
  const cells = await driver.eval("return document.querySelectorAll('.pallet-cell').length");
  for (let i = 1; i <= cells; i++) {
    if ((await driver.eval("return document.querySelectorAll('.ProseMirror').length")) === ESSAYS.length) break;
    await driver.click(`(//*[contains(@class, 'pallet-cell')])[${i}]`);
  }
  await driver.waitFor("the three essays", "return document.querySelectorAll('.ProseMirror').length === arguments[0]", [ESSAYS.length]);

  const typed = ESSAYS.map(() => "");
  const chunk = typingBursts();
  let essay = -1;
  const moveTo = async (index) => {
    essay = index;
    await driver.click(`(//*[contains(@class, 'ProseMirror')])[${index + 1}]`);
    await driver.waitFor("the editor's focus", "return document.activeElement === document.querySelectorAll('.ProseMirror')[arguments[0]]", [index]);
    await driver.press("End", { modifiers: ["Control"] });
  };

  const rows = [];
  const sample = async (elapsed) => {
    const [elements, storedChars, undoGroups, undoItems] = await driver.eval(PAGE_FIGURES);
    const row = [(elapsed / 60000).toFixed(1), typed.join("").length, elements, storedChars, undoGroups, undoItems, ...(await engine.memory())];
    rows.push(row);
    console.log(row.join("\t"));
  };
  console.log(`${ENGINE}: ${MINUTES} min, typing every ${TYPE_EVERY / 1000} s, a move every ${MOVE_EVERY / 1000} s, a sample every ${SAMPLE_SECONDS} s`);
  console.log(["min", "chars typed", "DOM elements", "responses chars", "undo groups", "undo items", ...engine.columns].join("\t"));

  const from = Date.now();
  await sample(0);
  let nextSample = SAMPLE_SECONDS * 1000;
  let nextMove = 0;
  for (let tick = 0; ; tick++) {
    // Keys that take longer than the pace on a busy computer push the next ones back, not the end.
    const due = tick * TYPE_EVERY;
    if (Date.now() - from >= MINUTES * 60000) break;
    const wait = from + due - Date.now();
    if (wait > 0) await sleep(wait);
    if (due >= nextMove) {
      await moveTo((essay + 1) % ESSAYS.length);
      nextMove += MOVE_EVERY;
    }
    const text = chunk();
    await driver.typeHere(text);
    typed[essay] += text;
    if (Date.now() - from >= nextSample) {
      await sample(Date.now() - from);
      nextSample += SAMPLE_SECONDS * 1000;
    }
  }
  await sample(Date.now() - from);

  // Every character typed is in its editor, and reaches the server.
  const norm = (text) => text.replace(/\s+/g, " ").trim();
  await driver.waitFor("the editors to hold the typing", `${EDITOR_TEXTS}.map((t) => t.replace(/\\s+/g, ' ').trim()).join('|') === arguments[0]`, [
    typed.map(norm).join("|"),
  ]);
  const savedFrom = Date.now();
  for (;;) {
    const session = await serverSession(engine.serverUrl, STUDENT, "type-paper-2");
    const answers = Object.fromEntries(session.responses.map((r) => [r.id, norm((r.answer ?? "").replace(/<[^>]+>/g, "").replace(/&nbsp;|\u00a0/g, " "))]));
    if (ESSAYS.every((id, i) => answers[id] === norm(typed[i]))) break;
    assert.ok(Date.now() - savedFrom < 30000, `the server never got every answer: ${JSON.stringify(answers)}`);
    await sleep(500);
  }
  console.log(`the server holds all ${ESSAYS.length} essays (${typed.join("").length} characters) after ${((Date.now() - savedFrom) / 1000).toFixed(1)} s`);
  const [first, last] = [rows[0], rows.at(-1)];
  console.log(
    `over the run: ${engine.columns.map((c, i) => `${c} ${first[6 + i]} → ${last[6 + i]}`).join("; ")}; DOM elements ${first[2]} → ${last[2]}`,
  );
  // The first half holds the warm-up; what the second half adds is what a longer exam would go on
  // adding. One sample is noisy (a collection may have run just before it or not), so the trend
  // through all the second half's samples is printed beside the difference of its two ends.
  const middle = rows.findLast((row) => Number(row[0]) <= MINUTES / 2) ?? first;
  const secondHalf = rows.filter((row) => Number(row[0]) >= Number(middle[0]));
  const trend = (column) => {
    const points = secondHalf.map((row) => [Number(row[0]), Number(row[6 + column])]);
    const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
    const [mx, my] = [mean(points.map(([x]) => x)), mean(points.map(([, y]) => y))];
    const slope = points.reduce((a, [x, y]) => a + (x - mx) * (y - my), 0) / points.reduce((a, [x]) => a + (x - mx) ** 2, 0);
    return slope * (Number(last[0]) - Number(middle[0]));
  };
  const growth = (from, to, i) => (Number(to[6 + i]) - Number(from[6 + i])).toFixed(1);
  for (const [i, column] of engine.columns.entries()) {
    console.log(
      `${column}: first half (to ${middle[0]} min) ${growth(first, middle, i)}, second half ${growth(middle, last, i)}, its trend ${trend(i).toFixed(1)}`,
    );
  }
} finally {
  await engine.close();
  fs.rmSync(shots, { recursive: true, force: true });
}
