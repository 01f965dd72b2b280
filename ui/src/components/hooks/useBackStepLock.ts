import { useEffect, useLayoutEffect } from "react";
import { useLocation } from "react-router";

// Back steps (a back key, a mouse's back button) must not leave the dashboard, briefing, exam or
// result screen. The browser moves through its history before the page hears of it, so the lock
// answers each back step by stepping forward again to the entry the student was on, and hides
// that round trip from the router, which keeps drawing the same screen.
//
// Engines limit the history calls a page makes: WebKit throws after 100 `pushState` and
// `replaceState` calls together within 10 seconds, and the router answers a throwing `pushState`
// by loading the page afresh. So nothing here adds entries on a redraw or per back step. Entries
// are added only on entering a locked screen, and only as many as it takes to leave a few entries
// of this page below the one held: a burst of back steps that arrives before the step forward
// then lands on one of those, never on an entry of an earlier page (which would load that page).
// Steps forward are spaced out, each one undoing every back step since the last, so a held back
// key (about 25 steps a second) costs a few calls a second whatever the engine counts.
//
// Positions come from the router's own `idx` in each entry's state: the router numbers every entry
// it pushes one past the current entry's number, and the entries added here are numbered the same
// way, so the numbers stay consecutive.

/** What the lock needs of the browser; the page's own by default, a fake in the unit tests. */
export interface HistoryEnv {
  history: Pick<History, "state" | "pushState" | "go">;
  href(): string;
  now(): number;
  setTimer(run: () => void, ms: number): void;
  onPopState(listener: (event: { stopImmediatePropagation(): void }) => void): void;
}

/** Entries of this page kept below the held one on a locked screen. */
export const MIN_DEPTH = 10;
/** The shortest time between two steps forward, in milliseconds. */
export const STEP_SPACING_MS = 120;
/** A step forward the engine dropped (Chromium ignores calls over its rate) is tried again after this. */
const RETRY_MS = 400;

type RouterState = { idx?: unknown; key?: unknown; usr?: unknown } | null;

const indexOf = (state: unknown): number | null => {
  const idx = (state as RouterState)?.idx;
  return typeof idx === "number" && Number.isInteger(idx) ? idx : null;
};

export function createBackStepLock(env: HistoryEnv) {
  // The first entry of this page: entries below it belong to earlier pages.
  const firstIndex = indexOf(env.history.state) ?? 0;
  let locked = false;
  let held: number | null = null;
  let lastStepAt = -Infinity;
  // The one timer that matters: a newer, earlier step replaces a later retry.
  let timer = 0;
  let dueAt = Infinity;

  function stepForward(): void {
    dueAt = Infinity;
    const at = indexOf(env.history.state);
    if (held === null || at === null || at === held) return;
    lastStepAt = env.now();
    env.history.go(held - at);
    // The engine may drop the call; if no step lands by then, try again.
    schedule(RETRY_MS);
  }

  function schedule(delay: number): void {
    const due = env.now() + delay;
    if (due >= dueAt) return;
    dueAt = due;
    const mine = ++timer;
    env.setTimer(() => {
      if (mine === timer) stepForward();
    }, delay);
  }

  env.onPopState((event) => {
    if (!locked) return;
    event.stopImmediatePropagation();
    if (indexOf(env.history.state) === held) return;
    schedule(Math.max(0, lastStepAt + STEP_SPACING_MS - env.now()));
  });

  return {
    /** The router drew an entry: it is the one held from now on. */
    shown(): void {
      held = indexOf(env.history.state);
    },
    /** A locked screen was entered: back steps are answered from now on, for the page's life. */
    enter(): void {
      locked = true;
      const current = indexOf(env.history.state);
      if (current === null) return;
      held = current;
      // Depth only grows on this page (back steps are undone), so this adds entries once at most.
      while (held - firstIndex < MIN_DEPTH) {
        held += 1;
        const state = { ...(env.history.state as object), idx: held, key: Math.random().toString(36).slice(2, 10) };
        env.history.pushState(state, "", env.href());
      }
    },
  };
}

const pageLock =
  typeof window === "undefined"
    ? null
    : createBackStepLock({
        history: window.history,
        href: () => window.location.href,
        now: () => Date.now(),
        setTimer: (run, ms) => void window.setTimeout(run, ms),
        // In the capture phase, so it runs before the router's own listener and can hide the step.
        onPopState: (listener) => window.addEventListener("popstate", listener, { capture: true }),
      });

/** Mounted once inside the router: the entry the router shows is the one a back step returns to. */
export function BackStepTracker() {
  const location = useLocation();
  useLayoutEffect(() => {
    pageLock?.shown();
  }, [location]);
  return null;
}

/** Used by the dashboard, briefing, exam and result screens: once on entering, never on a redraw. */
export function useBackStepLock(): void {
  useEffect(() => {
    pageLock?.enter();
  }, []);
}
