// A stand-in for the desktop host in a plain browser. The page gets the host's own bridge and link
// scripts; only what sits behind them is faked: WebKit's script message handler (which hands each
// call to the host and settles with its reply) and the host's delivery of channel messages. So the
// marker, the bridge, the link hand-off, channel ids and the per-channel sequence numbers are the
// real ones.
import { readFileSync } from "node:fs";

const BRIDGE_SCRIPT = readFileSync(new URL("../../host/src/lib/scripts/bridge.js", import.meta.url), "utf8");
const LINK_SCRIPT = readFileSync(new URL("../../host/src/lib/scripts/links.js", import.meta.url), "utf8");

/** An update record as the host answers a check that found `version` (running 1.0.2). */
export const updateRecord = (version, body = null, rid = 1) => ({
  rid,
  currentVersion: "1.0.2",
  version,
  date: "2026-12-01T09:30:00Z",
  body,
  rawJson: { version, notes: body, pub_date: "2026-12-01T09:30:00Z" },
});

// Runs in the page before its scripts. Answers like the host: check from a queue of answers (the
// last one repeats), download_and_install keeps its channel and stays pending until the test
// settles it, restart never answers (the process would be gone), open_url answers as opened.
function installHostSide(checks) {
  // Every answer and message arrives in a task of its own, as the host's main loop delivers them.
  // A message port, because the page's timers may be under the test's clock.
  const later = (fn) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => {
      port1.close();
      fn();
    };
    port2.postMessage(null);
  };

  const control = { checks, calls: [], checksSettled: 0, download: null };

  function postMessage(text) {
    return new Promise((resolve, reject) => {
      const { cmd, args } = JSON.parse(text);
      control.calls.push({ cmd, args });
      const answer = (value) => later(() => resolve(JSON.stringify(value ?? null)));
      const fail = (message) => later(() => reject(message));
      switch (cmd) {
        case "plugin:updater|check": {
          const next = control.checks.length > 1 ? control.checks.shift() : control.checks[0];
          if (next && "error" in next) fail(next.error);
          else answer(next ? next.value : null);
          // Counted in a task after the answer's, so the page has its answer by then.
          return later(() => control.checksSettled++);
        }
        case "plugin:updater|download_and_install": {
          const channel = args.onEvent && args.onEvent.__cbtChannel;
          if (!Number.isInteger(channel)) return fail("argument onEvent is not a channel");
          let sequence = 0;
          control.download = {
            send(message, delivered) {
              const number = sequence++;
              const json = JSON.stringify(message);
              later(() => {
                window.__CBT_BRIDGE__.__deliver(channel, number, JSON.parse(json));
                if (delivered) delivered();
              });
            },
            finish: () => answer(null),
            fail,
          };
          return;
        }
        case "plugin:process|restart":
          return;
        case "plugin:opener|open_url":
          return answer(null);
        default:
          return fail(`operation ${cmd} is not available in this build`);
      }
    });
  }

  Object.defineProperty(window, "webkit", { value: { messageHandlers: { cbtBridge: { postMessage } } } });
  Object.defineProperty(window, "__fakeHost", { value: control });
}

/**
 * Injects the host stand-in into `page` before the UI loads. `checks`: the check answers, each
 * `{ value }` or `{ error }`. With `marker: false` the bridge is still there but the host marker is
 * not, as in a page that merely copied the bridge. Returns the test's handle on the host side.
 */
export async function installFakeHost(page, { checks = [], marker = true } = {}) {
  const bridge = marker
    ? BRIDGE_SCRIPT
    : // The host's script run against a scope of its own: its bridge is copied out, its marker is not.
      `(() => { const scope = { webkit: window.webkit };
         (function (window) { ${BRIDGE_SCRIPT} })(scope);
         window.__CBT_BRIDGE__ = scope.__CBT_BRIDGE__; })();`;
  await page.addInitScript(`(${installHostSide})(${JSON.stringify(checks)});\n${bridge}\n${LINK_SCRIPT}`);

  return {
    /** Replaces the queue of check answers. */
    setChecks: (...answers) => page.evaluate((a) => window.__fakeHost.checks.splice(0, Infinity, ...a), answers),
    /** Arguments of every call of `operation` the host received, in order. */
    calls: (operation) => page.evaluate((op) => window.__fakeHost.calls.filter((c) => c.cmd === op).map((c) => c.args), operation),
    /** How many checks the host has answered so far. */
    checksSettled: () => page.evaluate(() => window.__fakeHost.checksSettled),
    /** Sends one message into the channel of the pending download; resolves once delivered. */
    send: (message) => page.evaluate((m) => new Promise((delivered) => window.__fakeHost.download.send(m, delivered)), message),
    /** Ends the pending download with success (the installer would have started). */
    finishDownload: () => page.evaluate(() => window.__fakeHost.download.finish()),
    /** Ends the pending download with the error text `message`. */
    failDownload: (message) => page.evaluate((m) => window.__fakeHost.download.fail(m), message),
  };
}
