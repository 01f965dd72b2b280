// The page's one live connection to the live-session service, its published state, and the hooks
// the exam screen reads it through:
//
//   const state = useSocketConnectionState();                      // re-renders on every change
//   const feed = useStudentExamSession(sessionId, examTypeId);     // joins the paper's room
//
// Readers share the connection made at start-up (`createLiveChannel`); none makes another.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { io, type Socket } from "socket.io-client";
import { LIVE_SERVER_URL } from "../../config";
import {
  CHANNEL_HAPPENINGS,
  connectionStateAfter,
  INITIAL_CONNECTION_STATE,
  type ChannelHappening,
  type ConnectionState,
} from "./liveChannelState";
import { EMPTY_SESSION_FEED, parseSessionMessage, sessionFeedAfter, type SessionFeed } from "./liveSessionFeed";
import { readToken } from "../../store/persistence";

export type { ConnectionState } from "./liveChannelState";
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

/** The connection's published state: read it, and be told of every change. */
export interface ConnectionStateSource {
  get(): ConnectionState;
  subscribe(listener: (state: ConnectionState, previous: ConnectionState) => void): () => void;
}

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
  socket: Socket;
  state: ConnectionStateSource;
}

let channel: LiveChannel | null = null;
/** The sign-in token the live connection presented when it was last opened. */
let presentedToken = "";

/**
 * Creates the page's single live connection (once) and starts connecting at once. Every opening
 * presents the stored sign-in token in the handshake: the service sends a student only the rows
 * of their own session, so it must know whose socket this is.
 */
export function createLiveChannel(url: string = LIVE_SERVER_URL): Socket {
  if (!channel) {
    const socket = io(url, {
      ...LIVE_CHANNEL_OPTIONS,
      auth: (done: (data: { token: string }) => void) => {
        presentedToken = readToken();
        done({ token: presentedToken });
      },
    });
    channel = { socket, state: trackConnectionState(socket) };
  }
  return channel.socket;
}

/**
 * Opens the live connection again when the stored sign-in is not the one it presented (it was
 * opened on the sign-in screen, before any token existed). Called right after a sign-in, while no
 * screen follows the connection; a connection not yet made presents the new token by itself.
 */
export function renewLiveChannelSignIn(): void {
  if (!channel || readToken() === presentedToken) return;
  const { socket } = channel;
  if (socket.connected || socket.active) socket.disconnect().connect();
}

/** The page's live connection; created on first use if start-up has not made it yet. */
export function getLiveChannel(): Socket {
  createLiveChannel();
  return channel!.socket;
}

/** The published state of the page's live connection. */
export function getConnectionStateSource(): ConnectionStateSource {
  createLiveChannel();
  return channel!.state;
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
