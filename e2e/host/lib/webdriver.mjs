// The host's window through WebKit's own WebDriver (WebKitWebDriver), spoken to with
// selenium-webdriver: the service started with a test desktop's environment, sessions in which
// the driver runs the host, and the waiting helpers the window tests share.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { childrenOf } from "./hostEnvironment.mjs";

/** A loopback port that nothing listens on at the moment of asking. */
export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(what, check, { timeout = 60000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(interval);
  }
}

// Starts WebKitWebDriver with the given environment (the host it launches inherits it). Started
// here rather than by selenium's DriverService, whose kill() does not wait for the exit: a test
// that ends the driver wants it gone, with the hosts it started, before the next one opens.
export async function startDriver(env) {
  const port = await freePort();
  // No pipes: the hosts the driver starts (and a restarted host) inherit its descriptors, and an
  // open pipe would keep this test process waiting after the test is done.
  const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env, stdio: "ignore" });
  const base = `http://127.0.0.1:${port}`;
  await waitFor("the WebDriver service", async () => (await fetch(`${base}/status`)).ok);
  return {
    base,
    process: child,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      // A host whose session ended is meant to have closed with it, but one that missed the close
      // (seen on a loaded computer) would outlive the driver and put a second window beside the
      // next test's; the hosts the driver started are ended here too.
      const hosts = childrenOf(child.pid).map(({ pid }) => pid);
      child.kill("SIGTERM");
      await new Promise((resolve) => child.once("exit", resolve));
      await endProcesses(hosts);
    },
  };
}

const running = (pid) => {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
};

/** Ends `pids` with SIGTERM (the host's own close, bounded), then SIGKILL what is left after 15 s. */
async function endProcesses(pids) {
  const signal = (name) =>
    pids.filter(running).forEach((pid) => {
      try {
        process.kill(pid, name);
      } catch {
        // ended meanwhile
      }
    });
  signal("SIGTERM");
  await waitFor("the driver's hosts to end", () => !pids.some(running), { timeout: 15000 }).catch(() => signal("SIGKILL"));
}

/**
 * A selenium-webdriver session on `driver` (from startDriver) in which WebKit's driver runs
 * `binary` with `args`: the host's window, opened on its start page.
 */
export async function newSession(driver, binary, args = []) {
  // No browser name: WebKit's driver starts the binary it is given, whatever it is called.
  const session = WebDriver.createSession(
    new Executor(new HttpClient(driver.base)),
    new Capabilities({ "webkitgtk:browserOptions": { binary, args } }),
  );
  // A refused session is reported here, not at the first command.
  await session.getSession();
  return session;
}

/**
 * Ends `session`. The host ends with its window, so the driver may answer "no such window" (or
 * be gone already, with a host that restarted itself); the session is over either way.
 */
export const endSession = (session) => session?.quit().catch(() => {});

// Awaits a bridge call inside the page and reports how it settled (for executeAsyncScript).
export const invokeScript = `
  const [operation, args, done] = arguments;
  window.__CBT_BRIDGE__.invoke(operation, args).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: String(error), type: typeof error }),
  );
`;
