// A small W3C WebDriver client over Node's fetch, for WebKit's own driver (WebKitWebDriver).
import { spawn } from "node:child_process";
import net from "node:net";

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

// Starts WebKitWebDriver with the given environment (the host it launches inherits it).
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
      child.kill("SIGTERM");
      await new Promise((resolve) => child.once("exit", resolve));
    },
  };
}

async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body ? { "content-type": "application/json" } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  const payload = await response.json();
  if (!response.ok) {
    const error = new Error(`${method} ${path}: ${payload.value?.error}: ${payload.value?.message}`);
    error.webdriver = payload.value;
    throw error;
  }
  return payload.value;
}

export async function newSession(driver, binary, args = []) {
  const value = await command(driver.base, "POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
  });
  const base = `${driver.base}/session/${value.sessionId}`;
  return {
    id: value.sessionId,
    url: () => command(base, "GET", "/url"),
    navigate: (url) => command(base, "POST", "/url", { url }),
    title: () => command(base, "GET", "/title"),
    execute: (script, args = []) => command(base, "POST", "/execute/sync", { script, args }),
    executeAsync: (script, args = []) => command(base, "POST", "/execute/async", { script, args }),
    find: async (css) => {
      const element = await command(base, "POST", "/element", { using: "css selector", value: css });
      return Object.values(element)[0];
    },
    click: (element) => command(base, "POST", `/element/${element}/click`, {}),
    // The window's contents as PNG bytes.
    screenshot: async () => Buffer.from(await command(base, "GET", "/screenshot"), "base64"),
    delete: () => command(base, "DELETE", "").catch(() => undefined),
  };
}

// Awaits a bridge call inside the page and reports how it settled.
export const invokeScript = `
  const [operation, args, done] = arguments;
  window.__CBT_BRIDGE__.invoke(operation, args).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: String(error), type: typeof error }),
  );
`;
