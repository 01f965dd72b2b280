// The keystroke probe both keystroke benchmarks install in the page (Chromium's and the host
// window's): what a key costs, from its keydown to the frame that shows it.

// Marks each keydown and records, once the frame after it has painted, the whole latency and the
// work part of it (without the idle gap between the end of input handling and that frame).
export function installProbe() {
  window.__latencies = [];
  window.__work = [];
  // Marks when a key's input handling (editor, store, local storage) is over: the editor inserts a
  // typed character in its keypress handler; text the engine inserts is read back after the input
  // event. A message posted then is handled after that work and its microtasks.
  window.__handled = 0;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => (window.__handled = performance.now());
  for (const type of ["keypress", "input"]) document.addEventListener(type, () => channel.port2.postMessage(0), true);
  document.addEventListener(
    "keydown",
    (event) => {
      const t0 = event.timeStamp;
      requestAnimationFrame(() => {
        const handled = window.__handled > t0 ? window.__handled : 0;
        const frameStart = performance.now();
        // A message posted from the frame callback is handled after that frame has painted.
        const after = new MessageChannel();
        after.port1.onmessage = () => {
          const painted = performance.now();
          window.__latencies.push(painted - t0);
          const idle = handled && handled < frameStart ? frameStart - handled : 0;
          window.__work.push(painted - t0 - idle);
        };
        after.port2.postMessage(0);
      });
    },
    true,
  );
}

/** The letters typed, in turn. */
export const LETTERS = "abcdefghij";
