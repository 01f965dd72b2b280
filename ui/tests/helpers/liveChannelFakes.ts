// Stand-ins for the live connection in unit tests: a socket that records what is sent and lets a
// test deliver messages, and a state source a test moves by hand. The real connection is driven
// by the browser tests against the reference server.
import type { ConnectionState } from "../../src/components/query/liveChannelState";
import type { ConnectionStateSource, LiveSocket } from "../../src/components/query/liveChannel";

type Handler = (...args: unknown[]) => void;

export interface FakeLiveSocket extends LiveSocket {
  /** Every `emit`, in order, as [event, payload]. */
  sent: [string, unknown][];
  /** Calls of `connect`. */
  connects: number;
  /** Hands `payload` to the listeners of `event`, as a message from the service would be. */
  deliver(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
}

export function fakeLiveSocket({ connected = false }: { connected?: boolean } = {}): FakeLiveSocket {
  const handlers = new Map<string, Set<Handler>>();
  const socket = {
    sent: [] as [string, unknown][],
    connects: 0,
    connected,
    on(event: string, handler: Handler) {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return socket;
    },
    off(event: string, handler: Handler) {
      handlers.get(event)?.delete(handler);
      return socket;
    },
    emit(event: string, payload?: unknown) {
      socket.sent.push([event, payload]);
      return socket;
    },
    connect() {
      socket.connects += 1;
      return socket;
    },
    deliver(event: string, payload?: unknown) {
      for (const handler of [...(handlers.get(event) ?? [])]) handler(payload);
    },
    listenerCount: (event: string) => handlers.get(event)?.size ?? 0,
  };
  return socket as unknown as FakeLiveSocket;
}

export interface FakeStateSource extends ConnectionStateSource {
  set(state: ConnectionState): void;
}

export function fakeStateSource(initial: ConnectionState = "disconnected"): FakeStateSource {
  let state = initial;
  const listeners = new Set<(state: ConnectionState, previous: ConnectionState) => void>();
  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      const previous = state;
      state = next;
      if (next !== previous) for (const listener of [...listeners]) listener(next, previous);
    },
  };
}
