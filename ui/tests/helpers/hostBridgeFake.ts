import { vi } from "vitest";
import type { HostBridge } from "../../src/components/hooks/hostBridge";

type Answer = { value: unknown } | { error: string };

/**
 * A stand-in for the bridge the host injects: same surface (`invoke`, `Channel`), answers under
 * the test's control. Check answers are taken from a queue (the last one repeats); a download
 * stays pending until the test settles it, and its channel is kept so the test can send events.
 */
export function fakeHostBridge() {
  const checkAnswers: Answer[] = [];
  let download: { resolve: () => void; reject: (error: string) => void; send: (message: unknown) => void } | null = null;

  class Channel {
    constructor(readonly onmessage: (message: unknown) => void) {}
  }

  const invoke = vi.fn((operation: string, args?: Record<string, unknown>): Promise<unknown> => {
    switch (operation) {
      case "plugin:updater|check": {
        const answer = checkAnswers.length > 1 ? checkAnswers.shift()! : checkAnswers[0];
        if (!answer) return Promise.resolve(null);
        return "error" in answer ? Promise.reject(answer.error) : Promise.resolve(answer.value);
      }
      case "plugin:updater|download_and_install":
        return new Promise<void>((resolve, reject) => {
          const channel = args?.onEvent as Channel;
          download = { resolve, reject, send: (message) => channel.onmessage(message) };
        });
      case "plugin:process|restart":
        return new Promise(() => {});
      default:
        return Promise.reject(`operation ${operation} is not granted`);
    }
  });

  const bridge: HostBridge = { invoke, Channel };
  return {
    bridge,
    invoke,
    /** The next check answers (in order; the last repeats). */
    answerChecks(...answers: Answer[]) {
      checkAnswers.splice(0, checkAnswers.length, ...answers);
    },
    get download() {
      if (!download) throw new Error("no download was started");
      return download;
    },
    calls: (operation: string) => invoke.mock.calls.filter(([name]) => name === operation),
  };
}

export const updateRecord = (version: string, body: string | null = null) => ({
  rid: 1,
  currentVersion: "1.0.2",
  version,
  date: "2026-12-01T09:30:00Z",
  body,
  rawJson: { version },
});
