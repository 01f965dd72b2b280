// The connectivity monitor: probes two public endpoints on a timer and answers online or offline.
//
//   const online = useInternetStatus();          // poll every 10 s while visible, 30 s while hidden
//
// The exam server is deliberately not probed: the monitor asks whether the computer has a network,
// and the live channel is reopened from that answer (see useSocketReconnectOnOnline).
import { useEffect, useRef, useState } from "react";
import { PROBE_FALLBACK_URL, PROBE_PRIMARY_URL } from "../../config";
import {
  HIDDEN_POLL_MS,
  internetStateAfterCheck,
  pollRunsCheck,
  PROBE_TIMEOUT_MS,
  VISIBLE_POLL_MS,
  type InternetCheckState,
} from "./internetStatus";

export interface InternetProbeOptions {
  primaryUrl?: string;
  fallbackUrl?: string;
  fetch?: typeof fetch;
}

/**
 * One probe: a HEAD request whose answer is never read (an opaque cross-origin request) and never
 * comes from the HTTP cache. Any answer within `PROBE_TIMEOUT_MS` is a success; a network error or
 * the time-out is a failure.
 */
export async function probe(url: string, fetchImpl: typeof fetch = fetch): Promise<boolean> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
  try {
    await fetchImpl(url, { method: "HEAD", mode: "no-cors", cache: "no-store", signal: controller.signal });
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

const pageVisible = () => typeof document === "undefined" || document.visibilityState !== "hidden";

/**
 * True while the network is judged reachable. Starts from the web view's own online flag, checks
 * at once, then polls every `pollIntervalMs` while the page is visible and every 30 s while it is
 * hidden. The web view's "offline" report answers offline at once; its "online" report only
 * triggers a check, since the flag says little about reaching anything.
 */
export function useInternetStatus(
  pollIntervalMs: number = VISIBLE_POLL_MS,
  { primaryUrl = PROBE_PRIMARY_URL, fallbackUrl = PROBE_FALLBACK_URL, fetch: fetchImpl }: InternetProbeOptions = {},
): boolean {
  const [online, setOnline] = useState(() => (typeof navigator === "undefined" ? true : navigator.onLine));
  const stateRef = useRef<InternetCheckState>({ online, failures: 0 });

  useEffect(() => {
    let running = false;
    let gone = false;
    const doFetch = fetchImpl ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
    const publish = (next: InternetCheckState) => {
      stateRef.current = next;
      setOnline(next.online);
    };
    const check = async () => {
      if (running) return;
      running = true;
      try {
        const succeeded = (await probe(primaryUrl, doFetch)) || (await probe(fallbackUrl, doFetch));
        if (!gone) publish(internetStateAfterCheck(stateRef.current, succeeded));
      } finally {
        running = false;
      }
    };

    let period = pollIntervalMs;
    let poll: ReturnType<typeof setInterval> | undefined;
    const pollEvery = (ms: number) => {
      period = ms;
      clearInterval(poll);
      poll = setInterval(() => {
        if (pollRunsCheck(period, pageVisible(), HIDDEN_POLL_MS)) void check();
      }, ms);
    };
    const onVisibility = () => {
      if (pageVisible()) {
        void check();
        pollEvery(pollIntervalMs);
      } else {
        pollEvery(HIDDEN_POLL_MS);
      }
    };
    const onOnline = () => void check();
    const onOffline = () => publish({ ...stateRef.current, online: false });

    void check();
    pollEvery(pollIntervalMs);
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("online", onOnline);
    window.addEventListener("offline", onOffline);
    return () => {
      gone = true;
      clearInterval(poll);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("online", onOnline);
      window.removeEventListener("offline", onOffline);
    };
  }, [pollIntervalMs, primaryUrl, fallbackUrl, fetchImpl]);

  return online;
}
