// One small set of page steps with two engines behind it, so a scenario is written once and runs
// in Chromium (playwright-core, quick to debug) and in the host's own WebKit window (WebDriver):
// scripts in the page, clicks and typing with real input events, key presses paced like a held
// key, back steps, reloads and screenshots.
//
// Selectors: CSS, or XPath when they start with "/" or "(". Scripts are function bodies that read
// their arguments from `arguments`, as WebDriver's execute runs them.
import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";

const isXPath = (selector) => selector.startsWith("/") || selector.startsWith("(");

/** Polls `check` (a driver script) until it returns something truthy; rejects with `what` after `timeout` ms. */
async function waitUntil(driver, what, script, args, { timeout = 30000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await driver.eval(script, ...args);
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(interval);
  }
}

// Key names as Playwright spells them, with WebDriver's code points.
const WEBDRIVER_KEYS = {
  Alt: "\uE00A",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Backspace: "\uE003",
  Control: "\uE009",
  End: "\uE010",
  Enter: "\uE007",
  Home: "\uE011",
  Shift: "\uE008",
  Tab: "\uE004",
};

/** A driver over a Playwright page. */
export function playwrightDriver(page) {
  const locate = (selector) => page.locator(isXPath(selector) ? `xpath=${selector}` : selector).first();
  const driver = {
    engine: "chromium",
    eval: (script, ...args) => page.evaluate(`(function () { ${script} }).apply(null, ${JSON.stringify(args)})`),
    waitFor: (what, script, args = [], options) => waitUntil(driver, what, script, args, options),
    click: (selector) => locate(selector).click(),
    /** Chooses the option labelled `label` in the select at `selector`. */
    choose: (selector, label) => locate(selector).selectOption({ label }),
    async type(selector, text) {
      await locate(selector).focus();
      await page.keyboard.type(text);
    },
    /** Presses `key` (with `modifiers` held) `times` times, `intervalMs` apart, as a held key repeats. */
    async press(key, { times = 1, intervalMs = 0, modifiers = [] } = {}) {
      const name = [...modifiers, key].join("+");
      for (let i = 0; i < times; i++) {
        await page.keyboard.press(name);
        if (intervalMs) await sleep(intervalMs);
      }
    },
    /** Text typed at the focus with real key events. */
    typeHere: (text) => page.keyboard.type(text),
    async back() {
      await page.goBack({ waitUntil: "commit" });
    },
    reload: () => page.reload(),
    url: async () => page.url(),
    screenshot: (path) => page.screenshot({ path }),
    /** Drives `next` from now on (a page opened again after the app was closed). */
    usePage: (next) => {
      page = next;
    },
  };
  return driver;
}

/**
 * A driver over a W3C WebDriver session at `base` (".../session/<id>"), sent with Node's fetch,
 * for the host's window on the X display.
 */
export function webDriver(base) {
  async function command(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body ? { "content-type": "application/json" } : undefined,
      body: body ? JSON.stringify(body) : undefined,
      // Held keys take long; a command that never answers must still end the test.
      signal: AbortSignal.timeout(120000),
    });
    const payload = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${payload.value?.error}: ${payload.value?.message}`);
    return payload.value;
  }
  const find = async (selector) => {
    const element = await command("POST", "/element", { using: isXPath(selector) ? "xpath" : "css selector", value: selector });
    return Object.values(element)[0];
  };
  const keyActions = (actions) => command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  const driver = {
    engine: "webkit",
    eval: (script, ...args) => command("POST", "/execute/sync", { script, args }),
    waitFor: (what, script, args = [], options) => waitUntil(driver, what, script, args, options),
    click: async (selector) => command("POST", `/element/${await find(selector)}/click`, {}),
    type: async (selector, text) => command("POST", `/element/${await find(selector)}/value`, { text }),
    choose: async (selector, label) =>
      command("POST", `/element/${await find(`${selector}/option[normalize-space()='${label}']`)}/click`, {}),
    async press(key, { times = 1, intervalMs = 0, modifiers = [] } = {}) {
      const code = WEBDRIVER_KEYS[key] ?? key;
      const held = modifiers.map((m) => WEBDRIVER_KEYS[m]);
      // One actions call per hundred presses keeps each request short and the pacing in the driver.
      for (let done = 0; done < times; done += 100) {
        const actions = held.map((value) => ({ type: "keyDown", value }));
        for (let i = done; i < Math.min(times, done + 100); i++) {
          actions.push({ type: "keyDown", value: code }, { type: "keyUp", value: code });
          if (intervalMs) actions.push({ type: "pause", duration: intervalMs });
        }
        actions.push(...held.reverse().map((value) => ({ type: "keyUp", value })));
        held.reverse();
        await keyActions(actions);
      }
      await command("DELETE", "/actions");
    },
    async typeHere(text) {
      const actions = [];
      for (const ch of text) actions.push({ type: "keyDown", value: ch }, { type: "keyUp", value: ch });
      await keyActions(actions);
    },
    back: () => command("POST", "/back", {}),
    reload: () => command("POST", "/refresh", {}),
    url: () => command("GET", "/url"),
    // Taken from the X display (WebKitGTK's driver does not answer a screenshot command of this
    // window): the real window as the student sees it.
    screenshot: async (path) => execFileSync("import", ["-window", "root", path]),
    navigate: (url) => command("POST", "/url", { url }),
    /** Drives the session at `next` from now on (the app closed and started again). */
    useSession: (next) => {
      base = next;
    },
  };
  return driver;
}
