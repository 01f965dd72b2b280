import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const serverDir = fileURLToPath(new URL("..", import.meta.url));

/** Starts the server command as other tooling does; resolves with its address and output so far. */
function start(args: string[]) {
  // Node itself with the TypeScript loader: one process, so a signal reaches the server directly.
  const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts", ...args], {
    cwd: serverDir,
    env: { ...process.env, CBT_ADMIN_TOKEN: "" },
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
  return { ready, stopped, output: () => output, stop: () => child.kill("SIGTERM") };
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
