// One small set of page steps with two engines behind it, so a scenario is written once and runs
// in Chromium (playwright-core, quick to debug) and in the host's own WebKit window (WebKit's
// WebDriver through selenium-webdriver): scripts in the page, clicks and typing with real input
// events, key presses paced like a held key, back steps, reloads and screenshots.
//
// Selectors: CSS, or XPath when they start with "/" or "(". Scripts are function bodies that read
// their arguments from `arguments`, as WebDriver's execute runs them.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { By, Key } from "selenium-webdriver";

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

// Key names as Playwright spells them, with selenium-webdriver's keys.
const SELENIUM_KEYS = {
  Alt: Key.ALT,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowUp: Key.ARROW_UP,
  ArrowRight: Key.ARROW_RIGHT,
  ArrowDown: Key.ARROW_DOWN,
  Backspace: Key.BACK_SPACE,
  Control: Key.CONTROL,
  End: Key.END,
  Enter: Key.ENTER,
  Home: Key.HOME,
  Shift: Key.SHIFT,
  Tab: Key.TAB,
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
 * A driver over a selenium-webdriver session (e2e/host/lib/webdriver.mjs), for the host's window
 * on the X display.
 */
export function seleniumDriver(session) {
  const find = (selector) => session.findElement(isXPath(selector) ? By.xpath(selector) : By.css(selector));
  const driver = {
    engine: "webkit",
    eval: (script, ...args) => session.executeScript(script, ...args),
    waitFor: (what, script, args = [], options) => waitUntil(driver, what, script, args, options),
    click: async (selector) => (await find(selector)).click(),
    type: async (selector, text) => (await find(selector)).sendKeys(text),
    choose: async (selector, label) => (await find(`${selector}/option[normalize-space()='${label}']`)).click(),
    async press(key, { times = 1, intervalMs = 0, modifiers = [] } = {}) {
      const code = SELENIUM_KEYS[key] ?? key;
      const held = modifiers.map((m) => SELENIUM_KEYS[m]);
      // One actions call per hundred presses keeps each request short and the pacing in the driver.
      for (let done = 0; done < times; done += 100) {
        const actions = session.actions({ async: true });
        for (const modifier of held) actions.keyDown(modifier);
        for (let i = done; i < Math.min(times, done + 100); i++) {
          actions.keyDown(code).keyUp(code);
          if (intervalMs) actions.pause(intervalMs, actions.keyboard());
        }
        for (const modifier of [...held].reverse()) actions.keyUp(modifier);
        await actions.perform();
      }
      await session.actions().clear();
    },
    typeHere: (text) => session.actions({ async: true }).sendKeys(text).perform(),
    back: () => session.navigate().back(),
    reload: () => session.navigate().refresh(),
    url: () => session.getCurrentUrl(),
    // Taken from the X display (WebKitGTK's driver does not answer a screenshot command of this
    // window): the real window as the student sees it.
    screenshot: async (path) => {
      mkdirSync(dirname(path), { recursive: true });
      execFileSync("import", ["-window", "root", path]);
    },
    navigate: (url) => session.get(url),
    /** Drives `next` from now on (the app closed and started again in a new session). */
    useSession: (next) => {
      session = next;
    },
  };
  return driver;
}
