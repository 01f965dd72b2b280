import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createBackStepLock, MIN_DEPTH, useBackStepLock, type HistoryEnv } from "./useBackStepLock";

// A session history as an engine keeps it, on the test's clock: entries tagged with the page
// (document) that made them, traversals that land a few milliseconds after they are asked for,
// `pushState`/`replaceState` that throw like WebKit's past 100 calls in 10 seconds, and a router
// listener behind the lock that records every back step it was shown.
const LIMIT = 100;
const WINDOW_MS = 10_000;
const TRAVERSAL_MS = 4;

type Entry = { state: { idx: number; key: string }; url: string; page: number };

class FakeBrowser {
  entries: Entry[] = [];
  at = -1;
  page = 0;
  stateCalls: number[] = [];
  goCalls: number[] = [];
  thrown = 0;
  pageLoads = 0;
  routerPops = 0;
  /** How many `go` calls to drop, as an engine over its own rate does. */
  dropGo = 0;
  private listeners: ((event: { stopImmediatePropagation(): void }) => void)[] = [];

  constructor(url: string) {
    this.entries.push({ state: { idx: 0, key: "first" }, url, page: 0 });
    this.at = 0;
  }

  env(): HistoryEnv {
    const history = {
      pushState: (state: Entry["state"], _unused: string, url?: string | URL | null) => this.push(state, String(url)),
      go: (delta?: number) => this.go(delta ?? 0),
    };
    Object.defineProperty(history, "state", { get: () => structuredClone(this.entries[this.at].state) });
    return {
      history: history as HistoryEnv["history"],
      href: () => this.entries[this.at].url,
      now: () => Date.now(),
      setTimer: (run, ms) => void setTimeout(run, ms),
      onPopState: (listener) => this.listeners.push(listener),
    };
  }

  private countStateCall(): void {
    const now = Date.now();
    if (this.stateCalls.filter((t) => t > now - WINDOW_MS).length >= LIMIT) {
      this.thrown += 1;
      throw new DOMException("Attempt to use history.pushState() more than 100 times per 10 seconds", "SecurityError");
    }
    this.stateCalls.push(now);
  }

  push(state: Entry["state"], url: string): void {
    this.countStateCall();
    this.entries.splice(this.at + 1);
    this.entries.push({ state: structuredClone(state), url, page: this.page });
    this.at += 1;
  }

  /** What the router does on a link: an entry numbered one past the current one. */
  navigate(url: string): void {
    this.push({ idx: this.entries[this.at].state.idx + 1, key: Math.random().toString(36).slice(2) }, url);
  }

  go(delta: number): void {
    this.goCalls.push(Date.now());
    if (this.dropGo > 0) {
      this.dropGo -= 1;
      return;
    }
    setTimeout(() => this.traverse(delta), TRAVERSAL_MS);
  }

  /** The student's back key or mouse button: the engine moves first, the page hears after. */
  back(): void {
    setTimeout(() => this.traverse(-1), TRAVERSAL_MS);
  }

  reload(): void {
    this.page += 1;
    this.entries[this.at].page = this.page;
    this.listeners = [];
  }

  private traverse(delta: number): void {
    const target = Math.min(Math.max(this.at + delta, 0), this.entries.length - 1);
    if (target === this.at) return;
    this.at = target;
    if (this.entries[target].page !== this.page) {
      // An entry of an earlier page: the engine loads that page afresh.
      this.pageLoads += 1;
      this.reload();
      return;
    }
    let stopped = false;
    for (const listener of this.listeners) {
      listener({ stopImmediatePropagation: () => (stopped = true) });
      if (stopped) break;
    }
    if (!stopped) this.routerPops += 1;
  }

  /** The most calls of each kind within any 10-second span. */
  peak(times: number[]): number {
    return times.reduce((most, t) => Math.max(most, times.filter((u) => u >= t && u < t + WINDOW_MS).length), 0);
  }
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Signed in, on to the dashboard, the briefing and the exam screen, as a student walks in. */
function walkIn(browser: FakeBrowser) {
  const lock = createBackStepLock(browser.env());
  for (const screen of ["/dashboard", "/briefing", "/exam"]) {
    browser.navigate(screen);
    lock.shown();
    lock.enter();
  }
  return lock;
}

/** The exam screen after a reload: the same entry, now of a new page, with nothing of it below. */
function reloadedExam(browser: FakeBrowser) {
  walkIn(browser);
  browser.reload();
  const lock = createBackStepLock(browser.env());
  lock.shown();
  lock.enter();
  return lock;
}

type Pattern = { name: string; presses: (ms: number) => boolean; seconds: number };

// Back steps as students make them: the key's auto-repeat, and a mouse button in bursts.
const PATTERNS: Pattern[] = [
  { name: "a back key held (25 steps a second)", presses: (ms) => ms % 40 === 0, seconds: 30 },
  { name: "a back key held at a fast repeat (50 a second)", presses: (ms) => ms % 20 === 0, seconds: 30 },
  { name: "a mouse back button clicked in bursts of three", presses: (ms) => ms % 300 < 90 && ms % 30 === 0, seconds: 30 },
  { name: "single back steps a second apart", presses: (ms) => ms % 1000 === 0, seconds: 20 },
];

const STARTS = [
  { start: "after walking in", open: walkIn },
  { start: "after a reload of the exam screen", open: reloadedExam },
];

describe("back steps on a locked screen", () => {
  for (const { name, presses, seconds } of PATTERNS) {
    for (const { start, open } of STARTS) {
      it(`${name}, ${start}: the screen stays, no page load, calls within the engines' limits`, () => {
        const browser = new FakeBrowser("/");
        open(browser);
        const held = browser.at;
        const heldEntry = browser.entries[held];
        const callsBefore = browser.stateCalls.length;
        for (let ms = 0; ms < seconds * 1000; ms++) {
          if (presses(ms)) browser.back();
          vi.advanceTimersByTime(1);
        }
        vi.advanceTimersByTime(2000);

        expect(browser.thrown).toBe(0);
        expect(browser.pageLoads).toBe(0);
        expect(browser.routerPops).toBe(0);
        expect(browser.at).toBe(held);
        expect(browser.entries[browser.at]).toBe(heldEntry);
        // No entries are added for back steps; steps forward stay under the same budget as well.
        expect(browser.stateCalls.length).toBe(callsBefore);
        expect(browser.peak(browser.goCalls)).toBeLessThanOrEqual(LIMIT);
        expect(browser.goCalls.length).toBeGreaterThan(0);
      });
    }
  }

  it("a step forward the engine dropped is made again", () => {
    const browser = new FakeBrowser("/");
    walkIn(browser);
    const held = browser.at;
    browser.dropGo = 2;
    browser.back();
    vi.advanceTimersByTime(2000);
    expect(browser.at).toBe(held);
    expect(browser.goCalls.length).toBe(3);
    expect(browser.routerPops).toBe(0);
  });

  it("before any locked screen, a back step reaches the router", () => {
    const browser = new FakeBrowser("/");
    const lock = createBackStepLock(browser.env());
    browser.navigate("/settings");
    lock.shown();
    browser.back();
    vi.advanceTimersByTime(100);
    expect(browser.routerPops).toBe(1);
    expect(browser.at).toBe(0);
    expect(browser.goCalls).toHaveLength(0);
  });

  it("a screen reached from a locked one by a link is the one a back step returns to", () => {
    const browser = new FakeBrowser("/");
    const lock = walkIn(browser);
    browser.navigate("/settings");
    lock.shown();
    const settings = browser.at;
    browser.back();
    vi.advanceTimersByTime(1000);
    expect(browser.at).toBe(settings);
    expect(browser.routerPops).toBe(0);
  });
});

describe("entries added on entering locked screens", () => {
  it("a walk in adds just enough entries below the held one, once", () => {
    const browser = new FakeBrowser("/");
    walkIn(browser);
    // Three links the router pushed, and entries up to the depth kept below the held one.
    expect(browser.stateCalls.length).toBe(3 + (MIN_DEPTH - 1));
    expect(browser.at).toBe(MIN_DEPTH + 2);
  });

  it("after a reload the new page gets its own entries below the held one", () => {
    const browser = new FakeBrowser("/");
    reloadedExam(browser);
    const reloadedAt = browser.entries.findIndex((e) => e.page === 1);
    expect(browser.at - reloadedAt).toBe(MIN_DEPTH);
    expect(browser.entries.slice(reloadedAt).every((e) => e.url === "/exam")).toBe(true);
  });
});

describe("useBackStepLock", () => {
  function Screen({ n }: { n: number }) {
    useBackStepLock();
    return <p>{n}</p>;
  }

  it("adds entries on entering only, never on a redraw", () => {
    const push = vi.spyOn(window.history, "pushState");
    const view = render(<Screen n={0} />);
    const onEntering = push.mock.calls.length;
    expect(onEntering).toBeLessThanOrEqual(MIN_DEPTH);
    for (let n = 1; n <= 500; n++) view.rerender(<Screen n={n} />);
    expect(push.mock.calls.length).toBe(onEntering);
    push.mockRestore();
  });
});
