// The live connection's state as the rest of the UI sees it: one value for the page, moved by the
// connection's own happenings. Kept apart from the socket so the table can be read and tested alone.

/** The five states the exam screen's resync watches. */
export type ConnectionState = "connected" | "disconnected" | "error" | "reconnecting" | "failed";

/** The state before the first connection has been made. */
export const INITIAL_CONNECTION_STATE: ConnectionState = "disconnected";

/**
 * What the connection reports, named after the socket events that carry it: "connect" (open),
 * "disconnect" (closed for any reason), "connect_error" (an attempt failed), "reconnect_attempt"
 * (an attempt starts), "reconnect" (an attempt succeeded), "reconnect_failed" (the last allowed
 * attempt after a loss failed).
 */
export type ChannelHappening =
  | "connect"
  | "disconnect"
  | "connect_error"
  | "reconnect_attempt"
  | "reconnect"
  | "reconnect_failed";

export const CHANNEL_HAPPENINGS: readonly ChannelHappening[] = [
  "connect",
  "disconnect",
  "connect_error",
  "reconnect_attempt",
  "reconnect",
  "reconnect_failed",
];

/** The state after `happening`; every happening sets its state whatever the state before was. */
export function connectionStateAfter(_state: ConnectionState, happening: ChannelHappening): ConnectionState {
  switch (happening) {
    case "connect":
    case "reconnect":
      return "connected";
    case "disconnect":
      return "disconnected";
    case "connect_error":
      return "error";
    case "reconnect_attempt":
      return "reconnecting";
    case "reconnect_failed":
      return "failed";
    default:
      return exhaustive(happening);
  }
}

function exhaustive(value: never): never {
  throw new Error(`Unknown channel happening: ${String(value)}`);
}

/** True when a move from `previous` to `next` is the channel coming (back) up. */
export function isReconnection(previous: ConnectionState, next: ConnectionState): boolean {
  return previous !== "connected" && next === "connected";
}

/** The connection's published state: read it, and be told of every change. */
export interface ConnectionStateSource {
  get(): ConnectionState;
  subscribe(listener: (state: ConnectionState, previous: ConnectionState) => void): () => void;
}

/**
 * A state source that reports the initial state until `follow` hands it another source, then
 * reports that one's state and changes. The page's readers subscribe to it before the connection
 * itself exists (its code is fetched after the first screen).
 */
export function relayedConnectionState(): ConnectionStateSource & { follow(source: ConnectionStateSource): void } {
  let state: ConnectionState = INITIAL_CONNECTION_STATE;
  const listeners = new Set<(state: ConnectionState, previous: ConnectionState) => void>();
  const take = (next: ConnectionState) => {
    const previous = state;
    state = next;
    if (state !== previous) for (const listener of [...listeners]) listener(state, previous);
  };
  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    follow(source) {
      source.subscribe((next) => take(next));
      take(source.get());
    },
  };
}
