// Which WebDriver client drives the host's window: selenium-webdriver, a well-kept client (what
// the window tests and the WebKit road use, through e2e/host/lib/webdriver.mjs), or a bare client
// of W3C commands over Node's fetch (what they used before). Both drive WebKit's own WebDriver
// against the automation build on the sign-in screen, in turns, with the same work: page scripts,
// element clicks, typing into a field, and key presses. Prints the time of each kind of work per
// client, in milliseconds.
//
//   node e2e/bench/webdriver-clients.mjs [rounds]   (needs DISPLAY and build/host/tav-cbt-automation)
import { By, Key } from "selenium-webdriver";
import { hostBinary, makeHostEnvironment } from "../host/lib/hostEnvironment.mjs";
import { endSession, newSession, startDriver, waitFor } from "../host/lib/webdriver.mjs";

const rounds = Number(process.argv[2] ?? 3);
const SCRIPTS = 200;
const CLICKS = 60;
const TEXT = "CRA/2026/001".repeat(10);
const KEYS = 100;

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((values.length * p) / 100))];

async function timed(run) {
  const from = performance.now();
  await run();
  return performance.now() - from;
}

/** The same work through one client; `client` has script, click(css), type(css, text), keys(n). */
async function work(client) {
  const scripts = [];
  for (let i = 0; i < SCRIPTS; i++) scripts.push(await timed(() => client.script()));
  const clicks = [];
  for (let i = 0; i < CLICKS; i++) clicks.push(await timed(() => client.click("#studentId")));
  const typing = await timed(() => client.type("#studentId", TEXT));
  const typed = await client.value("#studentId");
  if (!typed.endsWith(TEXT)) throw new Error(`the field holds ${JSON.stringify(typed)}`);
  const keys = await timed(() => client.keys(KEYS));
  return { scripts, clicks, typing, keys };
}

/** The bare client: W3C commands sent with fetch, on a session it opens itself. */
async function fetchClient(service, binary) {
  async function command(base, method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body ? { "content-type": "application/json" } : undefined,
      body: body ? JSON.stringify(body) : undefined,
    });
    const payload = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${payload.value?.error}: ${payload.value?.message}`);
    return payload.value;
  }
  const { sessionId } = await command(service.base, "POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args: [] } } },
  });
  const base = `${service.base}/session/${sessionId}`;
  const execute = (script, ...args) => command(base, "POST", "/execute/sync", { script, args });
  const find = async (css) => Object.values(await command(base, "POST", "/element", { using: "css selector", value: css }))[0];
  return {
    execute,
    script: () => execute("return document.readyState"),
    click: async (css) => command(base, "POST", `/element/${await find(css)}/click`, {}),
    type: async (css, text) => command(base, "POST", `/element/${await find(css)}/value`, { text }),
    value: (css) => execute("return document.querySelector(arguments[0]).value", css),
    keys: async (n) => {
      const actions = [];
      for (let i = 0; i < n; i++) actions.push({ type: "keyDown", value: "\uE012" }, { type: "keyUp", value: "\uE012" });
      await command(base, "POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    },
    end: () => command(base, "DELETE", "").catch(() => {}),
  };
}

function seleniumClient(session) {
  return {
    script: () => session.executeScript("return document.readyState"),
    click: async (css) => (await session.findElement(By.css(css))).click(),
    type: async (css, text) => (await session.findElement(By.css(css))).sendKeys(text),
    value: (css) => session.executeScript("return document.querySelector(arguments[0]).value", css),
    keys: async (n) => {
      let actions = session.actions();
      for (let i = 0; i < n; i++) actions = actions.keyDown(Key.ARROW_LEFT).keyUp(Key.ARROW_LEFT);
      await actions.perform();
    },
  };
}

const desktop = makeHostEnvironment();
const service = await startDriver(desktop.env);
const results = { "fetch client": [], "selenium-webdriver": [] };
try {
  for (let round = 0; round < rounds; round++) {
    {
      const client = await fetchClient(service, hostBinary);
      await waitFor("the sign-in form", () => client.execute("return !!document.querySelector('#studentId')"));
      results["fetch client"].push(await work(client));
      await client.end();
    }
    {
      const session = await newSession(service, hostBinary);
      await waitFor("the sign-in form", () => session.executeScript("return !!document.querySelector('#studentId')"));
      results["selenium-webdriver"].push(await work(seleniumClient(session)));
      await endSession(session);
    }
  }
} finally {
  await service.stop();
  desktop.remove();
}

console.log(`${rounds} rounds, each client in turn; milliseconds`);
console.log(`client               script p50  script p95  click p50  click p95  type ${TEXT.length} chars  ${KEYS} key presses`);
for (const [name, runs] of Object.entries(results)) {
  const scripts = runs.flatMap((r) => r.scripts);
  const clicks = runs.flatMap((r) => r.clicks);
  const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
  console.log(
    [
      name.padEnd(20),
      percentile(scripts, 50).toFixed(1).padStart(10),
      percentile(scripts, 95).toFixed(1).padStart(11),
      percentile(clicks, 50).toFixed(1).padStart(10),
      percentile(clicks, 95).toFixed(1).padStart(10),
      mean(runs.map((r) => r.typing)).toFixed(0).padStart(19),
      mean(runs.map((r) => r.keys)).toFixed(0).padStart(15),
    ].join(" "),
  );
}
