// Runs in the app's page before the bridge script, on Windows only. The bridge posts through a
// handler shaped like WebKit's message handlers (postMessage returns a promise of the reply);
// WebView2 carries only one-way messages, so this pairs each call with its reply by a number and
// hands the host's channel messages to the bridge.
(() => {
  "use strict";
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  // Taken now, before any page script could replace them.
  const postToHost = webview.postMessage.bind(webview);
  const listen = webview.addEventListener.bind(webview);
  const stringify = JSON.stringify;

  const waiting = new Map();
  let nextCall = 1;

  listen("message", (event) => {
    const data = event.data;
    if (!data || typeof data !== "object") return;
    if (typeof data.reply === "number") {
      const call = waiting.get(data.reply);
      if (!call) return;
      waiting.delete(data.reply);
      if (data.ok) call.resolve(data.value);
      else call.reject(data.error);
      return;
    }
    if (typeof data.channel === "number") {
      const bridge = window.__CBT_BRIDGE__;
      if (bridge && typeof bridge.__deliver === "function") bridge.__deliver(data.channel, data.sequence, data.message);
    }
  });

  const handler = Object.freeze({
    postMessage(text) {
      return new Promise((resolve, reject) => {
        const id = nextCall++;
        waiting.set(id, { resolve, reject });
        postToHost(stringify({ id, message: String(text) }));
      });
    },
  });
  Object.defineProperty(window, "webkit", {
    value: Object.freeze({ messageHandlers: Object.freeze({ cbtBridge: handler }) }),
    configurable: false,
    writable: false,
  });
})();
