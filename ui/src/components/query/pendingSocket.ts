// A stand-in for the live socket while the socket library's code is still being fetched. The
// library is not part of the page's first script; the hooks and the reconnect watcher take the
// page's socket at once, so until the real one exists this object keeps what they ask of it and
// hands it over, in order, when the real socket arrives.
type Listener = (...args: unknown[]) => void;
type Request = { kind: "on" | "off"; event: string; listener: Listener } | { kind: "emit"; event: string; args: unknown[] };

/** The surface of a socket that the stand-in offers and forwards to once attached (socket.io's). */
export interface SocketSurface {
  on(event: string, listener: Listener): unknown;
  off(event: string, listener: Listener): unknown;
  emit(event: string, ...args: unknown[]): unknown;
  connect(): unknown;
  readonly connected: boolean;
}

export interface PendingSocket {
  /** What every reader is handed: forwards to the real socket once attached. */
  socket: SocketSurface;
  /** Hands over the kept listeners, then the kept messages, and forwards everything from now on. */
  attach(real: SocketSurface): void;
}

/**
 * Makes the stand-in. Before `attach` it reports not connected; listeners added and removed are
 * kept as the real socket would keep them, and messages sent wait in order, as the real socket's
 * send buffer holds messages sent while it is not connected. `connect` before `attach` calls
 * `onConnectWhilePending` (the channel uses it to fetch the library again after a failed fetch).
 */
export function pendingSocket(onConnectWhilePending: () => void = () => {}): PendingSocket {
  let real: SocketSurface | null = null;
  let kept: Request[] = [];
  const socket = {
    get connected() {
      return real?.connected ?? false;
    },
    on(event: string, listener: Listener) {
      if (real) real.on(event, listener);
      else kept.push({ kind: "on", event, listener });
      return socket;
    },
    off(event: string, listener: Listener) {
      if (real) real.off(event, listener);
      else kept.push({ kind: "off", event, listener });
      return socket;
    },
    emit(event: string, ...args: unknown[]) {
      if (real) real.emit(event, ...args);
      else kept.push({ kind: "emit", event, args });
      return socket;
    },
    connect() {
      if (real) real.connect();
      else onConnectWhilePending();
      return socket;
    },
  };
  return {
    socket,
    attach(target) {
      if (real) return;
      real = target;
      const requests = kept;
      kept = [];
      // Listeners first, so that nothing the service answers to a kept message is missed.
      for (const r of requests) if (r.kind !== "emit") target[r.kind](r.event, r.listener);
      for (const r of requests) if (r.kind === "emit") target.emit(r.event, ...r.args);
    },
  };
}
