import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { probe, useInternetStatus } from "./useInternetStatus";
import { useSocketReconnectOnOnline } from "./useSocketReconnectOnOnline";
import { fakeLiveSocket } from "../../../tests/helpers/liveChannelFakes";

const PRIMARY = "http://probe.test/generate_204";
const FALLBACK = "http://probe.test/cdn-cgi/trace";

/**
 * A network under the test's control: `up` says whether probes get an answer, `hang` makes them
 * wait for the time-out. Every request is recorded with its options.
 */
function fakeNetwork() {
  const net = {
    up: true,
    hang: false,
    calls: [] as [string, RequestInit | undefined][],
    fetch: vi.fn((url: RequestInfo | URL, init?: RequestInit) => {
      net.calls.push([String(url), init]);
      if (net.hang) {
        return new Promise<Response>((_resolve, reject) => init?.signal?.addEventListener("abort", () => reject(new Error("aborted"))));
      }
      return net.up ? Promise.resolve(new Response(null, { status: 204 })) : Promise.reject(new TypeError("Failed to fetch"));
    }) as unknown as typeof fetch,
  };
  return net;
}

let visibility: DocumentVisibilityState = "visible";
const setVisibility = (state: DocumentVisibilityState) => {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
};

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
});
afterEach(() => vi.useRealTimers());

/** Lets pending probe answers settle, then advances the clock by `ms`. */
async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function mount(net: ReturnType<typeof fakeNetwork>) {
  return renderHook(() => useInternetStatus(undefined, { primaryUrl: PRIMARY, fallbackUrl: FALLBACK, fetch: net.fetch }));
}

const primaryChecks = (net: ReturnType<typeof fakeNetwork>) => net.calls.filter(([url]) => url === PRIMARY).length;

describe("probe", () => {
  it("sends HEAD without CORS and without the HTTP cache, and counts any answer as success", async () => {
    const net = fakeNetwork();
    await expect(probe(PRIMARY, net.fetch)).resolves.toBe(true);
    expect(net.calls[0][1]).toMatchObject({ method: "HEAD", mode: "no-cors", cache: "no-store" });
  });

  it("fails after 4 s without an answer", async () => {
    const net = fakeNetwork();
    net.hang = true;
    const outcome = probe(PRIMARY, net.fetch);
    await vi.advanceTimersByTimeAsync(3999);
    let settled = false;
    void outcome.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(outcome).resolves.toBe(false);
  });
});

describe("useInternetStatus", () => {
  it("checks at once, then every 10 s while visible; two failed checks in a row answer offline, one success online", async () => {
    const net = fakeNetwork();
    const { result } = mount(net);
    await advance(0);
    expect(primaryChecks(net)).toBe(1);
    net.up = false;
    await advance(10000);
    expect(result.current).toBe(true); // one failure
    expect(net.calls.at(-1)?.[0]).toBe(FALLBACK); // the primary failed, so the fallback was tried
    await advance(10000);
    expect(result.current).toBe(false);
    net.up = true;
    await advance(10000);
    expect(result.current).toBe(true);
  });

  it("a failed primary with a live fallback is online", async () => {
    const net = fakeNetwork();
    net.fetch = vi.fn((url: RequestInfo | URL) =>
      String(url) === PRIMARY ? Promise.reject(new TypeError("down")) : Promise.resolve(new Response(null)),
    ) as unknown as typeof fetch;
    const { result } = mount(net);
    await advance(30000);
    expect(result.current).toBe(true);
  });

  it("while hidden checks every 30 s, and on becoming visible checks at once", async () => {
    const net = fakeNetwork();
    mount(net);
    await advance(0);
    act(() => setVisibility("hidden"));
    await advance(29999);
    expect(primaryChecks(net)).toBe(1);
    await advance(1);
    expect(primaryChecks(net)).toBe(2);
    act(() => setVisibility("visible"));
    await advance(0);
    expect(primaryChecks(net)).toBe(3);
    await advance(10000);
    expect(primaryChecks(net)).toBe(4);
  });

  it("goes offline at once on the web view's report, and needs a successful probe to come back", async () => {
    const net = fakeNetwork();
    const { result } = mount(net);
    await advance(0);
    const before = primaryChecks(net);
    act(() => void window.dispatchEvent(new Event("offline")));
    expect(result.current).toBe(false);
    expect(primaryChecks(net)).toBe(before);
    net.up = false;
    act(() => void window.dispatchEvent(new Event("online")));
    await advance(0);
    expect(result.current).toBe(false);
    net.up = true;
    act(() => void window.dispatchEvent(new Event("online")));
    await advance(0);
    expect(result.current).toBe(true);
  });

  it("never runs two checks at once", async () => {
    const net = fakeNetwork();
    net.hang = true;
    mount(net);
    await advance(0);
    act(() => void window.dispatchEvent(new Event("online")));
    act(() => void window.dispatchEvent(new Event("online")));
    await advance(0);
    expect(primaryChecks(net)).toBe(1);
  });

  it("stops its timers and listeners when unmounted", async () => {
    const net = fakeNetwork();
    const { unmount } = mount(net);
    await advance(0);
    unmount();
    act(() => void window.dispatchEvent(new Event("online")));
    await advance(60000);
    expect(primaryChecks(net)).toBe(1);
  });
});

describe("useSocketReconnectOnOnline", () => {
  it("reopens a closed channel once when the answer turns from offline to online, never otherwise", async () => {
    const net = fakeNetwork();
    const socket = fakeLiveSocket({ connected: false });
    const { result } = renderHook(() =>
      useSocketReconnectOnOnline({ socket, primaryUrl: PRIMARY, fallbackUrl: FALLBACK, fetch: net.fetch }),
    );
    await advance(20000);
    expect(socket.connects).toBe(0); // online from the start: nothing changed
    net.up = false;
    await advance(20000);
    expect(result.current).toBe(false);
    net.up = true;
    await advance(10000);
    expect(result.current).toBe(true);
    expect(socket.connects).toBe(1);
    await advance(30000);
    expect(socket.connects).toBe(1);
  });

  it("leaves an open channel alone", async () => {
    const net = fakeNetwork();
    const socket = fakeLiveSocket({ connected: true });
    renderHook(() => useSocketReconnectOnOnline({ socket, primaryUrl: PRIMARY, fallbackUrl: FALLBACK, fetch: net.fetch }));
    act(() => void window.dispatchEvent(new Event("offline")));
    await advance(10000);
    expect(socket.connects).toBe(0);
  });
});
