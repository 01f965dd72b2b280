// The web process showing the page is killed again and again: the host reloads the page a few
// times, then shows its own page saying what happened instead of reloading for ever; its
// "Try again" (focused from the start, so Enter presses it) brings the app back.
//
// The host runs on its own, without WebDriver: the driver ends its session when the page's
// process ends. A page load of the app is seen by the request its live channel makes at start-up
// to the exam server address the UI was built for (127.0.0.1:4000), answered here by a stand-in
// that only counts; the host's stopped page makes none.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";
import { hostBinary, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const screenshots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../screenshots");
const EXAM_SERVER_PORT = 4000; // the address the packed UI was built for
const desktop = makeHostEnvironment();
after(() => desktop.remove());

// The host's web processes: its children whose program is WebKit's web process.
function webProcesses(hostPid) {
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === hostPid && fs.readlinkSync(`/proc/${entry}/exe`).endsWith("WebKitWebProcess")) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

// The colour of one pixel of the screen, as "#rrggbb".
function pixel(x, y) {
  const text = execFileSync("import", ["-silent", "-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"], { encoding: "utf8" });
  return /#([0-9A-F]{6})/i.exec(text)?.[0].toLowerCase();
}

test("a page whose process keeps ending is reloaded three times, then the host says so and can try again", async () => {
  const loads = [];
  const server = http.createServer((request, response) => {
    // The live channel's first request of a page load.
    if (request.url.startsWith("/socket-io/") && request.url.includes("transport=polling") && !request.url.includes("sid=")) loads.push(Date.now());
    response.writeHead(503, { "access-control-allow-origin": "*" });
    response.end();
  });
  await new Promise((resolve) => server.listen(EXAM_SERVER_PORT, "127.0.0.1", resolve));
  const host = spawn(hostBinary, [], { env: desktop.env, stdio: "ignore" });
  try {
    await waitFor("the app's first load", () => loads.length >= 1);
    const killed = [];
    const killWebProcess = async () => {
      const [web] = await waitFor("the web process", () => {
        const now = webProcesses(host.pid).filter((pid) => !killed.includes(pid));
        return now.length ? now : null;
      });
      process.kill(web, "SIGKILL");
      killed.push(web);
    };

    for (let round = 1; round <= 3; round++) {
      const before = loads.length;
      await killWebProcess();
      await waitFor(`reload ${round}`, () => loads.length > before);
    }

    // The fourth ending within the minute: the host's own page, in a new web process, and no
    // load of the app.
    const before = loads.length;
    await killWebProcess();
    await waitFor("the stopped page's web process", () => webProcesses(host.pid).some((pid) => !killed.includes(pid)));
    // The page's card (#113328) at the centre of the screen, left of its text.
    await waitFor("the stopped page on screen", () => pixel(683 - 240, 384) === "#113328", { interval: 250 });
    fs.mkdirSync(screenshots, { recursive: true });
    execFileSync("import", ["-silent", "-window", "root", path.join(screenshots, "host-page-stopped.png")]);
    assert.equal(loads.length, before, "the app was loaded again");
    assert.equal(host.exitCode, null, "the host ended");

    // Try again: the app loads once more.
    execFileSync("xdotool", ["key", "Return"]);
    await waitFor("the app after Try again", () => loads.length > before);
  } finally {
    host.kill("SIGTERM");
    await new Promise((resolve) => (host.exitCode !== null ? resolve() : host.once("exit", resolve)));
    await new Promise((resolve) => server.close(resolve));
  }
});
