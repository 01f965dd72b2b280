// Closing the host lets the exam page finish its last save: a SIGTERM (the same road as the
// window's close button) waits for the page's answer, never longer than the bound, and not at all
// when the page has nothing unsaved.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, test } from "node:test";
import { hostBinary, hostProcesses, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { newSession, sleep, startDriver, waitFor } from "./lib/webdriver.mjs";

const desktop = makeHostEnvironment();
let server;
let url = "";
const arrived = [];

// A stand-in for the exam server's save endpoint: records bodies, admits the app origin.
before(async () => {
  server = createServer((req, res) => {
    res.setHeader("access-control-allow-origin", req.headers.origin ?? "*");
    res.setHeader("access-control-allow-headers", "content-type, authorization");
    if (req.method === "OPTIONS") return res.end();
    if (req.url === "/never") return; // a server that does not answer
    let length = 0;
    req.on("data", (chunk) => (length += chunk.length));
    req.on("end", () => {
      arrived.push(length);
      res.end("{}");
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  url = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server?.closeAllConnections?.();
  server?.close();
  desktop.remove();
});

/** Opens the host, installs `script` as the page's close answer, SIGTERMs it: ms until it ended. */
async function closeWith(script) {
  const earlier = new Set(hostProcesses());
  const driver = await startDriver(desktop.env);
  try {
    const page = await newSession(driver, hostBinary);
    await waitFor("the app page", () => page.executeScript("return location.origin === 'cbt://localhost' && document.readyState === 'complete'"));
    const [host] = hostProcesses().filter((pid) => !earlier.has(pid));
    if (script) await page.executeScript(script, url);
    const start = Date.now();
    process.kill(host, "SIGTERM");
    await waitFor("the host to end", () => !hostProcesses().includes(host), { interval: 10 });
    return Date.now() - start;
  } finally {
    await driver.stop();
  }
}

const SAVE_200_KB = `
  const [base] = arguments;
  window.__CBT_BEFORE_CLOSE__ = async () => {
    await fetch(base + "/graphql", { method: "POST", headers: { "content-type": "application/json" }, body: "x".repeat(200 * 1024) });
    return "saved";
  };
  return true;`;

test("the last save of 200 KB arrives before the host ends, 10 times out of 10", async () => {
  arrived.length = 0;
  const times = [];
  for (let i = 0; i < 10; i++) times.push(await closeWith(SAVE_200_KB));
  assert.deepEqual(arrived, Array(10).fill(200 * 1024));
  console.log(`close with a save: ${times.join(", ")} ms`);
});

test("with nothing unsaved the host ends at once; a server that never answers holds it no longer than the bound", async () => {
  const clean = await closeWith(null);
  const hung = await closeWith(`
    const [base] = arguments;
    window.__CBT_BEFORE_CLOSE__ = () => fetch(base + "/never", { method: "POST", body: "{}" }).then(() => "saved");
    return true;`);
  console.log(`close with nothing unsaved: ${clean} ms; with a server that never answers: ${hung} ms`);
  // A clean close must not wait for the bound: it ends well before the hung one, whose time holds
  // the same start-up and shut-down costs plus the bound (absolute times swing with the load).
  assert.ok(clean < hung - 1000, `a clean close took ${clean} ms, a hung one ${hung} ms`);
  assert.ok(hung >= 2900 && hung < 3000 + 5000, `a hung save held the close for ${hung} ms`);
  await sleep(100);
});
