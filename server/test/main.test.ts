import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import http from "node:http";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { io as connect } from "socket.io-client";
import { freshPostgres, POSTGRES_URL } from "./harness.js";
import { DEMO_IDS } from "../src/seed/demo.js";
import { slotOf } from "../src/workers.js";
import { childrenOf } from "./processes.js";

const serverDir = fileURLToPath(new URL("..", import.meta.url));

/** Starts the server command as other tooling does; resolves with its address and output so far. */
function start(args: string[], env: Record<string, string> = {}) {
  // Node itself with the TypeScript loader: one process, so a signal reaches the server directly.
  const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts", ...args], {
    cwd: serverDir,
    env: { ...process.env, CBT_ADMIN_TOKEN: "", ...env },
  });
  let output = "";
  const ready = new Promise<string>((resolve, reject) => {
    child.stdout.on("data", (d) => {
      output += d;
      const match = /Exam server on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) resolve(match[1]);
    });
    child.stderr.on("data", (d) => (output += d));
    child.on("exit", (code) => reject(new Error(`exited with ${code}: ${output}`)));
  });
  const stopped = new Promise<string>((resolve) => child.on("exit", (code, signal) => resolve(`code ${code}, signal ${signal}`)));
  return { ready, stopped, pid: child.pid!, output: () => output, stop: () => child.kill("SIGTERM") };
}

describe("the start command", () => {
  it("seeds a new database once, serves it, and stops cleanly on SIGTERM", async () => {
    const dir = mkdtempSync(join(tmpdir(), "cbt-main-test-"));
    const db = join(dir, "nested", "demo.sqlite");
    try {
      for (const round of [1, 2]) {
        const server = start(["--port", "0", "--db", db, "--seed", "demo"]);
        const url = await server.ready;
        assert.equal(/Seeded .* with the demo school/.test(server.output()), round === 1, `round ${round}`);
        const login = await fetch(`${url}/graphql`, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({ query: `mutation { studentLogin(studentId: "CRA/2026/001", password: "exam1234") { student { firstName } } }` }),
        });
        assert.deepEqual(await login.json(), { data: { studentLogin: { student: { firstName: "Ada" } } } });
        server.stop();
        assert.equal(await server.stopped, "code 0, signal null", server.output());
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("refuses a missing database argument or an unknown seed", async () => {
    for (const args of [["--port", "0"], ["--port", "0", "--db", ":memory:", "--seed", "everything"]]) {
      const server = start(args);
      await assert.rejects(server.ready, /exited with 2/);
    }
  });
});

async function until(what: string, condition: () => boolean | Promise<boolean>, ms = 30_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** A POST from a given local address (the loopback network is all of 127.0.0.0/8), for a chosen worker. */
function postFrom(localAddress: string, url: string, headers: Record<string, string>, body: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const request = http.request(url, { method: "POST", localAddress, headers }, (response) => {
      response.resume();
      response.on("end", () => resolve(response.statusCode ?? 0));
    });
    request.on("error", reject);
    request.end(body);
  });
}

describe("the start command with several worker processes", () => {
  it("refuses several workers on a database in memory", async () => {
    await assert.rejects(start(["--port", "0", "--db", ":memory:", "--workers", "2"]).ready, /exited with 2/);
  });

  it("answers requests and carries the live channel over long-polling and across workers, and replaces a worker that ends", async () => {
    // On the store the tests run on: one SQLite file the workers share, or a PostgreSQL database.
    const dir = mkdtempSync(join(tmpdir(), "cbt-workers-test-"));
    const database = POSTGRES_URL ? await freshPostgres() : { url: join(dir, "demo.sqlite"), drop: async () => {} };
    const admin = "workers-test-admin-token";
    const server = start(["--port", "0", "--db", database.url, "--seed", "demo", "--workers", "2"], { CBT_ADMIN_TOKEN: admin });
    try {
      const url = await server.ready;
      assert.match(server.output(), /with 2 worker processes/);
      await until("two workers run", () => childrenOf(server.pid).length === 2);

      const gql = async (query: string, variables: Record<string, unknown> = {}, token?: string) => {
        const response = await fetch(`${url}/graphql`, {
          method: "POST",
          headers: { "content-type": "application/json", ...(token ? { authorization: `Bearer ${token}` } : {}) },
          body: JSON.stringify({ query, variables }),
        });
        return (await response.json()) as { data?: Record<string, any>; errors?: unknown[] };
      };
      const login = () => gql(`mutation { studentLogin(studentId: "CRA/2026/001", password: "exam1234") { token } }`);
      // Many requests at once, on new and on kept-alive connections, each answered whole.
      const logins = await Promise.all(Array.from({ length: 12 }, login));
      assert.ok(logins.every((l) => typeof l.data?.studentLogin?.token === "string"), JSON.stringify(logins.find((l) => l.errors)));
      const token = logins[0].data!.studentLogin.token as string;
      const input = { exam: DEMO_IDS.exam, examType: DEMO_IDS.paper1, student: DEMO_IDS.students.ada, school: DEMO_IDS.school };
      const started = await gql(`mutation($input: StartExamSessionInput!) { startExamSession(input: $input) { sessionId } }`, { input }, token);
      const sessionId = started.data?.startExamSession?.sessionId as string;
      assert.ok(sessionId, JSON.stringify(started));

      // Long-polling only: every request of the live connection must reach the worker holding it.
      const socket = connect(url, { path: "/socket-io", transports: ["polling"], forceNew: true, reconnection: false, auth: { token } });
      try {
        await new Promise<void>((resolve, reject) => {
          socket.once("connect", () => resolve());
          socket.once("connect_error", reject);
        });
        assert.deepEqual(await socket.emitWithAck("joinExamRoom", { examTypeId: DEMO_IDS.paper1 }), { ok: true });
        const told = new Promise<{ session: { extraTimeSecs: number } }>((resolve) => socket.once("studentExamSession", resolve));
        // The invigilator's request comes from an address the other worker serves.
        const other = Array.from({ length: 50 }, (_, i) => `127.0.0.${i + 2}`).find((a) => slotOf(a, 2) !== slotOf("127.0.0.1", 2))!;
        const extended = await postFrom(
          other,
          `${url}/invigilator/sessions/${sessionId}/extend`,
          { authorization: `Bearer ${admin}`, "content-type": "application/json" },
          JSON.stringify({ seconds: 300 }),
        );
        assert.equal(extended, 200);
        assert.equal((await told).session.extraTimeSecs, 300);
      } finally {
        socket.disconnect();
      }

      // A worker that ends is replaced, and the port keeps answering meanwhile and after.
      const [first] = childrenOf(server.pid);
      process.kill(first, "SIGKILL");
      await until("the ended worker is replaced", () => {
        const now = childrenOf(server.pid);
        return now.length === 2 && !now.includes(first);
      });
      assert.equal(typeof (await login()).data?.studentLogin?.token, "string");

      server.stop();
      assert.equal(await server.stopped, "code 0, signal null", server.output());
      assert.deepEqual(childrenOf(server.pid), []);
    } finally {
      server.stop();
      await database.drop();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
