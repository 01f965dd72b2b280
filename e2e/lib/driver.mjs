// One small set of page steps with two engines behind it, so a scenario is written once and runs
// in Chromium (playwright-core, quick to debug) and in the host's own WebKit window (WebKit's
// WebDriver through selenium-webdriver): scripts in the page, clicks and typing with real input
// events, key presses paced like a held key, a key held down, back steps, reloads and screenshots; text put on the
// clipboard from outside the page, and the window hidden for a while and shown again.
//
// Selectors: CSS, or XPath when they start with "/" or "(". Scripts are function bodies that read
// their arguments from `arguments`, as WebDriver's execute runs them.
import { execFileSync, spawn, spawnSync } from "node:child_process";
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
    /** A script that returns a promise, resolved to its value. */
    evalAsync: (script, ...args) => driver.eval(script, ...args),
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
    /** `key` held down for `ms`: pressed again every 40 ms, as the keyboard repeats a held key. */
    async holdKey(key, ms) {
      const until = Date.now() + ms;
      do {
        await page.keyboard.down(key);
        await sleep(40);
      } while (Date.now() < until);
      await page.keyboard.up(key);
    },
    /** Keys pressed together ("Shift+Insert") as from the keyboard. */
    pressOnKeyboard: (keys) => page.keyboard.press(keys),
    /** Puts `text` on the clipboard as another program would, for a paste with the keys. */
    async setClipboard(text) {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(page.url()).origin });
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    },
    /** The clipboard's text, as another program would read it after a copy in the page. */
    async getClipboard() {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(page.url()).origin });
      return page.evaluate(() => navigator.clipboard.readText());
    },
    /**
     * The page hidden for `ms` and shown again. A headless page cannot be hidden for real: the
     * page is told so as the engine would tell it (its visibility, "blur" and "visibilitychange"),
     * while its timers run on as they do in a hidden window.
     */
    async hideWindow(ms) {
      const set = (hide) =>
        page.evaluate((hidden) => {
          const state = hidden ? "hidden" : "visible";
          Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
          Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
          if (hidden) window.dispatchEvent(new Event("blur"));
          document.dispatchEvent(new Event("visibilitychange"));
          if (!hidden) window.dispatchEvent(new Event("focus"));
        }, hide);
      await set(true);
      await sleep(ms);
      await set(false);
    },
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
 * The X window of the host. A host that was just told to close (a restart, the test before) keeps
 * its window while it saves and ends, and on a busy computer that can outlast the new host's
 * start: the one window is waited for, so keys and the minimise reach the host the test drives.
 */
async function hostWindow() {
  const search = () =>
    spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^TAV CBT$"], { encoding: "utf8" }).stdout.trim().split("\n").filter(Boolean);
  const from = Date.now();
  let windows;
  while ((windows = search()).length !== 1) {
    if (Date.now() - from > 30000) {
      const owners = windows.map((w) => {
        const pid = spawnSync("xdotool", ["getwindowpid", w], { encoding: "utf8" }).stdout.trim();
        const command = pid ? spawnSync("ps", ["-o", "stat=,args=", "-p", pid], { encoding: "utf8" }).stdout.trim() : "";
        return `window ${w}: process ${pid || "?"} ${command}`;
      });
      throw new Error(`the host's window: ${windows.length} windows named so, one expected (${owners.join("; ")})`);
    }
    await sleep(200);
  }
  return windows[0];
}

/** The X clipboard's text as a program outside the host reads it, or null while nobody owns it. */
function readXClipboard() {
  try {
    return execFileSync("xclip", ["-selection", "clipboard", "-o"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return null;
  }
}

/**
 * A driver over a selenium-webdriver session (e2e/host/lib/webdriver.mjs), for the host's window
 * on the X display.
 */
export function seleniumDriver(session) {
  let clipboardOwner = null;
  const find = (selector) => session.findElement(isXPath(selector) ? By.xpath(selector) : By.css(selector));
  const driver = {
    engine: "webkit",
    eval: (script, ...args) => session.executeScript(script, ...args),
    // Through WebDriver's asynchronous script, whose callback is the last argument; a rejection
    // comes back as a value and is thrown here, with the page's message.
    async evalAsync(script, ...args) {
      await session.manage().setTimeouts({ script: 120000 });
      const answer = await session.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve()
           .then(() => (function () { ${script} }).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
           .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
        ...args,
      );
      if (answer.error) throw new Error(`in the page: ${answer.error}`);
      return answer.value;
    },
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
    // The X clipboard, owned by a program outside the host until the next text replaces it; the
    // host's web view reads it at a paste as it would read a text copied in any other program.
    async setClipboard(text) {
      clipboardOwner?.kill();
      clipboardOwner = spawn("xclip", ["-selection", "clipboard", "-i"], { stdio: ["pipe", "ignore", "ignore"] });
      clipboardOwner.stdin.end(text);
      await new Promise((resolve, reject) => {
        clipboardOwner.once("error", reject);
        clipboardOwner.stdin.once("close", resolve);
      });
      // xclip takes the selection once it has read its input.
      for (let tries = 0; readXClipboard() !== text; tries++) {
        if (tries === 50) throw new Error("the X clipboard never held the text");
        await sleep(100);
      }
    },
    /** The X clipboard's text, as another program reads it after a copy in the window. */
    getClipboard: async () => readXClipboard(),
    // Keys from the X keyboard into the active window, as a student's keyboard sends them: the
    // keys WebKit's driver makes up reach the page but skip the toolkit's key bindings, so
    // Shift+Insert from the driver pastes nothing where the real key does.
    async pressOnKeyboard(keys) {
      execFileSync("xdotool", ["windowactivate", "--sync", await hostWindow()], { stdio: "ignore" });
      execFileSync("xdotool", ["key", "--clearmodifiers", keys.replace(/Shift|Control|Alt/g, (m) => ({ Control: "ctrl" })[m] ?? m.toLowerCase())]);
    },
    // Held on the X keyboard: the display's own repeat makes the repeats, as with a student's key.
    async holdKey(key, ms) {
      execFileSync("xdotool", ["windowactivate", "--sync", await hostWindow()], { stdio: "ignore" });
      const name = { Backspace: "BackSpace" }[key] ?? key;
      execFileSync("xdotool", ["keydown", name]);
      await sleep(ms);
      execFileSync("xdotool", ["keyup", name]);
    },
    // The window minimised through the window manager (as its keys or a minimise control do), and
    // brought back after `ms`: the web view tells the page it is hidden, for real.
    async hideWindow(ms) {
      const window = await hostWindow();
      const visibility = "return document.visibilityState === arguments[0]";
      execFileSync("xdotool", ["windowminimize", "--sync", window]);
      // The page learns it is hidden from the web view, a step behind the window manager.
      await driver.waitFor("the page hidden", visibility, ["hidden"], { timeout: 10000 });
      await sleep(ms);
      // (xdotool asks for the active window as it activates one, and says so on stderr when the
      // window manager has none yet)
      execFileSync("xdotool", ["windowactivate", "--sync", window], { stdio: ["ignore", "ignore", "ignore"] });
      await driver.waitFor("the page shown again", visibility, ["visible"], { timeout: 10000 });
    },
    /** Ends what the driver started beside the window (the clipboard's owner). */
    close: () => clipboardOwner?.kill(),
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
