// Starts the reference exam server with fresh demo data for one test file.
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:net";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** The port the test build of the UI is built for (see scripts/suites/40-browser.sh). */
export const E2E_SERVER_PORT = Number(process.env.CBT_E2E_SERVER_PORT || 4517);
export const E2E_ADMIN_TOKEN = "e2e-invigilator-admin-token";

/** The test school's student and paper that allow copy and paste (server/test/fixtures/openPaperSchool.ts). */
export const OPEN_PAPER = { studentId: "OPN/2026/001", paperLabel: "Open Paper", typeId: "type-open-paper" };

const SERVER_DIR = new URL("../../server/", import.meta.url).pathname;

/**
 * Resolves to { url, stop } once the server answers; rejects when it does not start in time.
 * `dbFile`: the SQLite file to use (seeded when it does not exist yet) and to keep after `stop`, so
 * a test can start the server again on the same data; without it a fresh file is made and removed.
 * `env`: more environment for the server (a school's secret key, say).
 * `openPaper`: a new database holds, beside the demo school, the test school whose exam allows copy
 * and paste (OPEN_PAPER).
 * `stop({ signal })` ends the server with that signal (default SIGTERM).
 */
export async function startReferenceServer({ port = E2E_SERVER_PORT, dbFile, env = {}, openPaper = false } = {}) {
  // A server someone else left on the port would answer the probe and fail every test obscurely.
  await assertPortFree(port);
  const dir = dbFile ? null : mkdtempSync(join(tmpdir(), "cbt-e2e-"));
  const db = dbFile ?? join(dir, "exam.db");
  if (openPaper && !existsSync(db)) {
    execFileSync("npx", ["tsx", "test/fixtures/seed-open-paper.ts", "--db", db], { cwd: SERVER_DIR, stdio: ["ignore", "ignore", "inherit"] });
  }
  const child = spawn("npm", ["start", "--silent", "--", "--port", String(port), "--db", db, "--seed", "demo"], {
    cwd: SERVER_DIR,
    env: { ...process.env, ...env, CBT_ADMIN_TOKEN: E2E_ADMIN_TOKEN },
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 30000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`reference server exited:\n${output}`);
    try {
      const res = await fetch(`${url}/generate_204`);
      if (res.status === 204) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) {
      process.kill(-child.pid, "SIGKILL");
      throw new Error(`reference server did not start:\n${output}`);
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  return {
    url,
    async stop({ signal = "SIGTERM" } = {}) {
      // A child ended by a signal keeps a null exit code; its signal code says it is gone.
      if (child.exitCode === null && child.signalCode === null) {
        process.kill(-child.pid, signal);
        await new Promise((r) => child.once("exit", r));
      }
      if (dir) rmSync(dir, { recursive: true, force: true });
    },
  };
}

function assertPortFree(port) {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", () =>
      reject(new Error(`port ${port} is taken: stop what listens there or set CBT_E2E_SERVER_PORT (and rebuild the test UI)`)),
    );
    probe.listen(port, "127.0.0.1", () => probe.close(resolve));
  });
}
