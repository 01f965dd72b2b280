// Which WebDriver client should drive the host's window: the small fetch client the window tests
// use (e2e/host/lib/webdriver.mjs with the road's driver.mjs) or selenium-webdriver, a well-kept
// client. Both drive WebKit's own WebDriver against the automation build on the sign-in screen,
// in turns, with the same work: page scripts, element clicks, typing into a field, and key
// presses. Prints the time of each kind of work per client, in milliseconds.
//
//   node e2e/bench/webdriver-clients.mjs [rounds]   (needs DISPLAY and build/host/tav-cbt-automation)
import { By, Capabilities, Key, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { webDriver } from "../lib/driver.mjs";
import { hostBinary, makeHostEnvironment } from "../host/lib/hostEnvironment.mjs";
import { newSession, startDriver, waitFor } from "../host/lib/webdriver.mjs";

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

function fetchClient(base) {
  const driver = webDriver(base);
  return {
    script: () => driver.eval("return document.readyState"),
    click: (css) => driver.click(css),
    type: (css, text) => driver.type(css, text),
    value: (css) => driver.eval("return document.querySelector(arguments[0]).value", css),
    keys: (n) => driver.press("ArrowLeft", { times: n }),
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
      const session = await newSession(service, hostBinary);
      await waitFor("the sign-in form", () => session.execute("return !!document.querySelector('#studentId')"));
      results["fetch client"].push(await work(fetchClient(`${service.base}/session/${session.id}`)));
      await session.delete();
    }
    {
      // No browser name: WebKit's driver starts the binary it is given, whatever it is called.
      const session = WebDriver.createSession(
        new Executor(new HttpClient(service.base)),
        new Capabilities({ "webkitgtk:browserOptions": { binary: hostBinary, args: [] } }),
      );
      await waitFor("the sign-in form", () => session.executeScript("return !!document.querySelector('#studentId')"));
      results["selenium-webdriver"].push(await work(seleniumClient(session)));
      // The host ends with its window, so the driver may answer the end of the session with
      // "no such window"; the session is over either way.
      await session.quit().catch(() => {});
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
