// The page's one live connection to the live-session service, its published state, and the hooks
// the exam screen reads it through:
//
//   const state = useSocketConnectionState();                      // re-renders on every change
//   const feed = useStudentExamSession(sessionId, examTypeId);     // joins the paper's room
//
// Readers share the connection opened at start-up (`createLiveChannel`); none makes another. The
// socket library is fetched by `createLiveChannel`, after the first screen, rather than with the
// page's first script; until it arrives readers hold a stand-in (`pendingSocket.ts`).
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { Socket } from "socket.io-client";
import { LIVE_SERVER_URL } from "../../config";
import {
  CHANNEL_HAPPENINGS,
  connectionStateAfter,
  INITIAL_CONNECTION_STATE,
  relayedConnectionState,
  type ChannelHappening,
  type ConnectionState,
  type ConnectionStateSource,
} from "./liveChannelState";
import { EMPTY_SESSION_FEED, parseSessionMessage, sessionFeedAfter, type SessionFeed } from "./liveSessionFeed";
import { readToken } from "../../store/persistence";
import { pendingSocket, type SocketSurface } from "./pendingSocket";

export type { ConnectionState, ConnectionStateSource } from "./liveChannelState";
export type { FeedSessionRow, SessionFeed } from "./liveSessionFeed";

/**
 * Settings of the one live connection. Reconnection gives up after five attempts; the delay starts
 * at 2 s, doubles, is varied by up to half its value, and never exceeds 5 s.
 */
export const LIVE_CHANNEL_OPTIONS = {
  path: "/socket-io",
  withCredentials: true,
  autoConnect: true,
  reconnection: true,
  reconnectionAttempts: 5,
  reconnectionDelay: 2000,
  reconnectionDelayMax: 5000,
  randomizationFactor: 0.5,
  timeout: 20000,
} as const;

/** The socket surface the hooks use; the page's socket.io socket, or a stand-in in unit tests. */
export type LiveSocket = Pick<Socket, "on" | "off" | "emit" | "connect" | "connected">;


/**
 * Follows `socket`'s happenings into the published state. The socket reports opening, closing and
 * failed attempts; its manager reports reconnection attempts, their success and giving up.
 */
export function trackConnectionState(socket: Socket): ConnectionStateSource {
  let state: ConnectionState = socket.connected ? "connected" : INITIAL_CONNECTION_STATE;
  const listeners = new Set<(state: ConnectionState, previous: ConnectionState) => void>();
  const move = (happening: ChannelHappening) => {
    const previous = state;
    state = connectionStateAfter(state, happening);
    if (state !== previous) for (const listener of [...listeners]) listener(state, previous);
  };
  const managerHappenings = new Set<ChannelHappening>(["reconnect_attempt", "reconnect", "reconnect_failed"]);
  for (const happening of CHANNEL_HAPPENINGS) {
    if (managerHappenings.has(happening)) socket.io.on(happening as "reconnect", () => move(happening));
    else socket.on(happening as "connect", () => move(happening));
  }
  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

interface LiveChannel {
  /** What readers use: the real socket's stand-in until it exists, then forwarding to it. */
  socket: LiveSocket;
  state: ConnectionStateSource;
  /** The socket.io socket, once its library has arrived. */
  real: Socket | null;
  /** Resolves with `real` once it exists. */
  ready: Promise<Socket>;
  /** Fetches the socket library (once at a time) and connects as soon as it has arrived. */
  open(): void;
}

let channel: LiveChannel | null = null;
/** The sign-in token the live connection presented when it was last opened. */
let presentedToken = "";

/**
 * The page's single channel (made once): the stand-in socket and the state readers follow. Making
 * it fetches nothing; the first screen's readers take it while it is drawn, and the socket library
 * comes after (`createLiveChannel`).
 */
function pageChannel(url: string = LIVE_SERVER_URL): LiveChannel {
  if (channel) return channel;
  const state = relayedConnectionState();
  let fetching = false;
  const open = () => {
    if (fetching || live.real) return;
    fetching = true;
    import("socket.io-client").then(
      ({ io }) => {
        const socket = io(url, {
          ...LIVE_CHANNEL_OPTIONS,
          auth: (done: (data: { token: string }) => void) => {
            presentedToken = readToken();
            done({ token: presentedToken });
          },
        });
        state.follow(trackConnectionState(socket));
        live.real = socket;
        stand.attach(socket as unknown as SocketSurface);
        opened(socket);
      },
      (error: unknown) => {
        fetching = false;
        console.warn("[liveChannel] the live connection's code could not be fetched:", error);
      },
    );
  };
  // A connect asked of the stand-in (the reconnect watcher's, when the network returns) fetches the
  // library if start-up's fetch has failed or not begun.
  const stand = pendingSocket(open);
  let opened: (socket: Socket) => void = () => {};
  const ready = new Promise<Socket>((resolve) => (opened = resolve));
  const live: LiveChannel = { socket: stand.socket as unknown as LiveSocket, state, real: null, ready, open };
  channel = live;
  return live;
}

/**
 * Opens the page's single live connection (once): fetches the socket library and starts
 * connecting as soon as it has arrived. Every opening presents the stored sign-in token in the
 * handshake: the service sends a student only the rows of their own session, so it must know whose
 * socket this is. A failed fetch of the library is tried again on the next `connect` of the
 * socket.
 */
export function createLiveChannel(url: string = LIVE_SERVER_URL): LiveSocket {
  const live = pageChannel(url);
  live.open();
  return live.socket;
}

/**
 * Opens the live connection again when the stored sign-in is not the one it presented (it was
 * opened on the sign-in screen, before any token existed). Called right after a sign-in, while no
 * screen follows the connection; a connection not yet made presents the new token by itself.
 */
export function renewLiveChannelSignIn(): void {
  const socket = channel?.real;
  if (!socket || readToken() === presentedToken) return;
  if (socket.connected || socket.active) socket.disconnect().connect();
}

/** The page's live connection: the stand-in until start-up's `createLiveChannel` has opened it. */
export function getLiveChannel(): LiveSocket {
  return pageChannel().socket;
}

/** The page's socket.io socket itself, once its library has arrived (test pages reach its transport). */
export function liveChannelSocket(): Promise<Socket> {
  createLiveChannel();
  return pageChannel().ready;
}

/** The published state of the page's live connection. */
export function getConnectionStateSource(): ConnectionStateSource {
  return pageChannel().state;
}

/** The live connection's current state; the reader re-renders on every change. */
export function useSocketConnectionState(source: ConnectionStateSource = getConnectionStateSource()): ConnectionState {
  return useSyncExternalStore(source.subscribe, source.get);
}

/**
 * Room membership and the session feed while the exam screen reads it. With an `examTypeId` it
 * sends "joinExamRoom" each time the connection is (re)opened and "leaveExamRoom" with the joined
 * id when the connection drops, the id changes or the screen goes. Messages sent while the
 * connection is down wait in the socket's send buffer and go out in order once it is open again.
 *
 * `onFeed` is told of every accepted message as it is handled, before the next one, so a reader
 * that must act on each row in turn does not depend on how renders are batched.
 */
export function useStudentExamSession(
  sessionId: string | null | undefined,
  examTypeId: string | null | undefined,
  {
    socket = getLiveChannel(),
    source = getConnectionStateSource(),
    onFeed,
  }: { socket?: LiveSocket; source?: ConnectionStateSource; onFeed?: (feed: SessionFeed) => void } = {},
): SessionFeed {
  const [feed, setFeed] = useState<SessionFeed>(EMPTY_SESSION_FEED);
  const feedRef = useRef<SessionFeed>(EMPTY_SESSION_FEED);
  const onFeedRef = useRef(onFeed);
  useEffect(() => {
    onFeedRef.current = onFeed;
  }, [onFeed]);

  // Followed through the state source itself rather than through renders, so a drop and a return
  // between two renders still leave and join again.
  useEffect(() => {
    if (!examTypeId) return;
    let joined = false;
    const follow = (state: ConnectionState) => {
      if (state === "connected" && !joined) {
        socket.emit("joinExamRoom", { examTypeId });
        joined = true;
      } else if (state !== "connected" && joined) {
        socket.emit("leaveExamRoom", { examTypeId });
        joined = false;
      }
    };
    follow(source.get());
    const unsubscribe = source.subscribe(follow);
    return () => {
      unsubscribe();
      if (joined) socket.emit("leaveExamRoom", { examTypeId });
    };
  }, [socket, source, examTypeId]);

  useEffect(() => {
    const onMessage = (payload: unknown) => {
      const next = sessionFeedAfter(feedRef.current, parseSessionMessage(payload), sessionId);
      if (next === feedRef.current) return;
      feedRef.current = next;
      setFeed(next);
      onFeedRef.current?.(next);
    };
    socket.on("studentExamSession", onMessage);
    return () => {
      socket.off("studentExamSession", onMessage);
    };
  }, [socket, sessionId]);

  return feed;
}
