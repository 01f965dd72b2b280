// Start-up and memory of the host beside Debian's Chromium in app mode showing the same UI, and
// a bare WebKitGTK window showing a one-line page (the floor of any WebKitGTK shell). Prints the
// medians of launch to first contentful paint, memory of all processes at rest (RSS and PSS
// summed), the host executable's size, and the ratios.
//
//   node host/bench/startup_bench.mjs [runs]      (needs DISPLAY; see host/bench/startup-bench.sh)
//
// Each program is launched through its WebDriver (WebKitWebDriver, chromedriver) so its paint
// timing can be read afterwards: launch time is taken just before the session request, first
// contentful paint from the page's own performance timeline.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const runs = Number(process.argv[2] ?? 7);
const restMs = 5000;
const hostBinary = path.join(root, "build/host/tav-cbt-automation");
const shippedBinary = path.join(root, "build/host/tav-cbt");
const bareBinary = path.join(root, "build/host/cbt-bare-webview");
const dist = path.join(root, "ui/dist");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, check, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {}
    if (Date.now() > deadline) throw new Error(`timed out: ${what}`);
    await sleep(25);
  }
}

// The same UI for Chromium, over loopback with the single-page fallback.
function serveDist() {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json",
    ".png": "image/png", ".jpg": "image/jpeg", ".ico": "image/vnd.microsoft.icon", ".woff2": "font/woff2",
    ".woff": "font/woff", ".ttf": "font/ttf", ".svg": "image/svg+xml", ".txt": "text/plain" };
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = path.join(dist, path.normalize(wanted));
    if (!file.startsWith(dist) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) file = path.join(dist, "index.html");
    response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function freePort() {
  const server = http.createServer();
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

// The driver of the launch being measured; on an interrupt its whole process tree is ended.
let current = null;
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => {
    if (current) for (const pid of [...descendants(current.pid).reverse(), current.pid]) try { process.kill(pid, "SIGKILL"); } catch {}
    process.exit(130);
  });
}

async function startDriver(command, args, env) {
  const port = await freePort();
  const child = spawn(command, [...args, `--port=${port}`], { env, stdio: "ignore" });
  current = child;
  const base = `http://127.0.0.1:${port}`;
  await waitFor(`${command} ready`, async () => (await fetch(`${base}/status`)).ok);
  return { child, base };
}

async function wd(base, method, p, body) {
  const response = await fetch(base + p, { method, headers: { "content-type": "application/json" }, body: body && JSON.stringify(body) });
  const payload = await response.json();
  if (!response.ok) throw new Error(`${p}: ${payload.value?.message}`);
  return payload.value;
}

function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {}
  }
  const found = [];
  const queue = [...(children.get(pid) ?? [])];
  while (queue.length) {
    const next = queue.shift();
    found.push(next);
    queue.push(...(children.get(next) ?? []));
  }
  return found;
}

function memoryOf(pids) {
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
    } catch {}
  }
  return { rssMb: rss / 1024, pssMb: pss / 1024 };
}

const paintScript = `
  const entry = performance.getEntriesByName("first-contentful-paint")[0];
  return entry ? performance.timeOrigin + entry.startTime : null;
`;

async function measure(kind, profileDir, appUrl) {
  let driver;
  let capabilities;
  const env = { ...process.env, XDG_DATA_HOME: path.join(profileDir, "data"), XDG_CACHE_HOME: path.join(profileDir, "cache") };
  if (kind === "chromium") {
    driver = await startDriver("chromedriver", [], env);
    capabilities = { browserName: "chrome", "goog:chromeOptions": { binary: "/usr/bin/chromium",
      args: [`--app=${appUrl}`, `--user-data-dir=${path.join(profileDir, "chromium")}`, "--no-first-run",
        "--no-default-browser-check", "--start-fullscreen", "--password-store=basic",
        // Chromium's sandbox refuses to run as root (as on a build machine); elsewhere it stays on.
        ...(process.getuid() === 0 ? ["--no-sandbox"] : [])] } };
  } else {
    driver = await startDriver("WebKitWebDriver", ["--host=127.0.0.1"], env);
    capabilities = { "webkitgtk:browserOptions": { binary: kind === "host" ? hostBinary : bareBinary, args: [] } };
  }
  try {
    const launched = performance.timeOrigin + performance.now();
    const session = await wd(driver.base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    const base = `${driver.base}/session/${session.sessionId}`;
    const painted = await waitFor(`${kind} first contentful paint`, () => wd(base, "POST", "/execute/sync", { script: paintScript, args: [] }));
    if (kind !== "bare") {
      await waitFor(`${kind} sign-in screen`, () => wd(base, "POST", "/execute/sync",
        { script: "return document.querySelectorAll('#root input').length >= 2", args: [] }));
    }
    await sleep(restMs);
    const memory = memoryOf(descendants(driver.child.pid));
    await wd(base, "DELETE", "").catch(() => {});
    return { startMs: painted - launched, ...memory };
  } finally {
    driver.child.kill("SIGTERM");
    await new Promise((r) => (driver.child.exitCode !== null ? r() : driver.child.once("exit", r)));
    await sleep(500);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

if (!process.env.DISPLAY) {
  console.error("DISPLAY is not set: run host/bench/startup-bench.sh, which starts a virtual display.");
  process.exit(2);
}
for (const binary of [hostBinary, shippedBinary, bareBinary]) {
  if (!fs.existsSync(binary)) {
    console.error(`${binary} is missing: build it first (cmake --build build --target tav-cbt tav-cbt-automation cbt-bare-webview).`);
    process.exit(2);
  }
}

const server = await serveDist();
const appUrl = `http://127.0.0.1:${server.address().port}/`;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "cbt-startup-bench-"));
const kinds = ["host", "chromium", "bare"];
const results = Object.fromEntries(kinds.map((k) => [k, []]));
try {
  // One warm-up launch each fills the profiles and the page cache; it is not counted.
  for (const kind of kinds) await measure(kind, path.join(scratch, kind), appUrl);
  for (let run = 0; run < runs; run++) {
    for (const kind of kinds) {
      const result = await measure(kind, path.join(scratch, kind), appUrl);
      results[kind].push(result);
      console.log(`run ${run + 1} ${kind.padEnd(8)} start ${result.startMs.toFixed(0).padStart(5)} ms  RSS ${result.rssMb.toFixed(0).padStart(4)} MB  PSS ${result.pssMb.toFixed(0).padStart(4)} MB`);
    }
  }
} finally {
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}

const summary = Object.fromEntries(kinds.map((k) => [k, {
  startMs: median(results[k].map((r) => r.startMs)),
  rssMb: median(results[k].map((r) => r.rssMb)),
  pssMb: median(results[k].map((r) => r.pssMb)),
}]));
const size = fs.statSync(shippedBinary).size;
console.log(`\nmedians of ${runs} runs (launch to first contentful paint of the sign-in screen; memory of all processes ${restMs / 1000} s after)`);
for (const kind of kinds) {
  const s = summary[kind];
  const label = { host: "host (TAV CBT)", chromium: "Chromium --app", bare: "bare WebKitGTK (one-line page)" }[kind];
  console.log(`  ${label.padEnd(32)} start ${s.startMs.toFixed(0).padStart(5)} ms   RSS ${s.rssMb.toFixed(0).padStart(4)} MB   PSS ${s.pssMb.toFixed(0).padStart(4)} MB`);
}
const ratio = (a, b) => (a / b).toFixed(2);
console.log(`\nstart: host/Chromium ${ratio(summary.host.startMs, summary.chromium.startMs)}x (goal <= 0.8), host/bare ${ratio(summary.host.startMs, summary.bare.startMs)}x (goal <= 1.1), bare/Chromium ${ratio(summary.bare.startMs, summary.chromium.startMs)}x`);
console.log(`PSS:   host/Chromium ${ratio(summary.host.pssMb, summary.chromium.pssMb)}x (goal <= 0.8);  RSS host/Chromium ${ratio(summary.host.rssMb, summary.chromium.rssMb)}x`);
console.log(`executable with the UI packed in: ${(size / 1024 / 1024).toFixed(2)} MB (goal < 5 MB)`);
