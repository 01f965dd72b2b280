// Runs in the app's page before any of its own scripts. Defines the host marker and the bridge.
(() => {
  "use strict";

  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.cbtBridge;
  // Taken now, before any page script could replace it.
  const post = handler ? handler.postMessage.bind(handler) : null;

  const channels = new Map();
  let nextChannelId = 1;

  class Channel {
    constructor(onmessage) {
      const id = nextChannelId++;
      Object.defineProperty(this, "id", { value: id, enumerable: true });
      this.onmessage = typeof onmessage === "function" ? onmessage : () => {};
      channels.set(id, { channel: this, next: 0, early: new Map() });
    }

    toJSON() {
      return { __cbtChannel: this.id };
    }
  }

  // Host messages carry a sequence number per channel: each is delivered once, in order, even if
  // the host hands two over out of order.
  function deliver(id, sequence, message) {
    const entry = channels.get(id);
    if (!entry || sequence < entry.next || entry.early.has(sequence)) return;
    entry.early.set(sequence, message);
    while (entry.early.has(entry.next)) {
      const next = entry.early.get(entry.next);
      entry.early.delete(entry.next);
      entry.next += 1;
      try {
        entry.channel.onmessage(next);
      } catch (error) {
        console.error(error);
      }
    }
  }

  function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  // Resolves with the operation's JSON result; rejects with the error text.
  function invoke(operation, args) {
    if (!post) return Promise.reject("the host bridge is not available");
    let text;
    try {
      text = JSON.stringify({ cmd: String(operation), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return post(text).then(
      (reply) => (typeof reply === "string" ? JSON.parse(reply) : null),
      (error) => Promise.reject(errorText(error)),
    );
  }

  const bridge = {};
  Object.defineProperty(bridge, "invoke", { value: invoke, enumerable: true });
  Object.defineProperty(bridge, "Channel", { value: Channel, enumerable: true });
  Object.defineProperty(bridge, "__deliver", { value: deliver });
  Object.freeze(bridge);

  Object.defineProperty(window, "__CBT_HOST__", { value: true, enumerable: false, writable: false, configurable: false });
  Object.defineProperty(window, "__CBT_BRIDGE__", { value: bridge, enumerable: false, writable: false, configurable: false });
})();
