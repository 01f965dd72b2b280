import cluster, { type Worker } from "node:cluster";
import { createHash } from "node:crypto";
import net from "node:net";
import type http from "node:http";
import { setupPrimary } from "@socket.io/cluster-adapter";

/** What the first process sends a worker with a connection's handle. */
const CONNECTION = "cbt:connection";
/** What a worker sends once it can take connections. */
const READY = "cbt:ready";

/**
 * The first process of `--workers N`: it owns the listening port, starts N workers and hands each
 * incoming TCP connection, before a byte of it is read, to one of them, chosen by the client's
 * address. Every connection of one client address reaches the same worker, so Socket.IO's
 * long-polling requests of one live connection (which must reach the process that holds it) stay
 * together, and no request is ever split between processes. A worker that ends is started again
 * in its place.
 */
export async function runPrimary(options: {
  workers: number;
  port: number;
  host: string;
  onListening: (port: number) => void;
}): Promise<void> {
  const slots: (Worker | null)[] = Array.from({ length: options.workers }, () => null);
  const ready = new Set<Worker>();
  let stopping = false;

  const start = (slot: number) =>
    new Promise<void>((resolve) => {
      const worker = cluster.fork({ CBT_WORKER_SLOT: String(slot) });
      slots[slot] = worker;
      worker.on("message", (message: unknown) => {
        if (message !== READY) return;
        ready.add(worker);
        resolve();
      });
      worker.on("exit", (code, signal) => {
        ready.delete(worker);
        if (slots[slot] === worker) slots[slot] = null;
        if (stopping) return;
        console.error(`Worker ${slot + 1} (process ${worker.process.pid}) ended (${signal ?? code}); starting another.`);
        // Not at once: a worker that cannot start (database unreachable) must not spin.
        setTimeout(() => void start(slot), 1000).unref();
      });
    });

  // Workers over one SQLite file pass their live channel's messages to each other through here.
  setupPrimary();
  await Promise.all(slots.map((_, slot) => start(slot)));

  const server = net.createServer({ pauseOnConnect: true }, (socket) => {
    const worker = workerFor(socket.remoteAddress ?? "", slots, ready);
    if (!worker) {
      socket.destroy();
      return;
    }
    worker.send(CONNECTION, socket, (error: Error | null) => {
      if (error) socket.destroy();
    });
  });
  server.listen(options.port, options.host, () => {
    const address = server.address();
    options.onListening(typeof address === "object" && address ? address.port : options.port);
  });

  const stop = () => {
    if (stopping) return;
    stopping = true;
    server.close();
    const running = slots.filter((w): w is Worker => w !== null && !w.isDead());
    if (running.length === 0) process.exit(0);
    let left = running.length;
    for (const worker of running) {
      worker.once("exit", () => {
        if (--left === 0) process.exit(0);
      });
      worker.process.kill("SIGTERM");
    }
    setTimeout(() => process.exit(0), 10_000).unref();
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}

/** The slot (from 0) whose worker takes the connections of a client address while it runs. */
export function slotOf(address: string, workers: number): number {
  return createHash("sha256").update(address).digest().readUInt32BE(0) % workers;
}

/** The worker of a client address: the same one every time while it runs, else the next that is ready. */
function workerFor(address: string, slots: (Worker | null)[], ready: Set<Worker>): Worker | null {
  const first = slotOf(address, slots.length);
  for (let i = 0; i < slots.length; i++) {
    const worker = slots[(first + i) % slots.length];
    if (worker && ready.has(worker)) return worker;
  }
  return null;
}

/** A worker of `--workers N`: serves the connections the first process hands it on `server`. */
export function serveHandedConnections(server: http.Server): void {
  process.on("message", (message: unknown, handle: unknown) => {
    if (message !== CONNECTION || !(handle instanceof net.Socket)) return;
    server.emit("connection", handle);
    handle.resume();
  });
  process.send?.(READY);
}
