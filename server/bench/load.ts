/**
 * Load benchmark: N simulated students, each saving a 100-question payload every 4 seconds over
 * loopback, against the real server in its own process. Prints saves per second and latency
 * percentiles for each N. A program that prints figures, not a test: nothing here passes or fails.
 *
 * Each N runs twice, against two server processes over copies of one database: one with the
 * guards on (as every exam runs) and one with them off (no throttles, no server clock), so the
 * two rows side by side show what the guards cost. `--guards on` or `--guards off` runs one only.
 *
 *   npm --prefix server run bench -- [--students 100,500,1000] [--seconds 20] [--watchers 1] [--guards both|on|off]
 *     [--server-node-arg=--cpu-prof ...]   (extra Node options for the server process, for profiling)
 */
import { spawn, type ChildProcess } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir, cpus, loadavg } from "node:os";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";
import { io as connect } from "socket.io-client";
import { openDatabase, type Db } from "../src/db/database.js";
import { hashPassword } from "../src/domain/auth/passwords.js";
import { openStores } from "../src/db/stores.js";
import { SqliteEngine } from "../src/db/sql.js";
import { createServices } from "../src/services.js";
import { systemClock } from "../src/clock.js";
import { SeedBuilder } from "../src/seed/builders.js";

const SAVE_INTERVAL_MS = 4000;
const QUESTIONS = 100;
const SAVE = `mutation saveExamSession($input: SaveExamSessionInput!) { saveExamSession(input: $input) { id } }`;

const { values } = parseArgs({
  options: {
    students: { type: "string", default: "100,500,1000" },
    seconds: { type: "string", default: "20" },
    watchers: { type: "string", default: "1" },
    "server-node-arg": { type: "string", multiple: true, default: [] },
    guards: { type: "string", default: "both" },
  },
});
const counts = values.students!.split(",").map(Number);
const seconds = Number(values.seconds);
const watchers = Number(values.watchers);
const guardModes = values.guards === "both" ? ["on", "off"] : [values.guards!];
/** The invigilators' token of the benchmark's servers: room watchers present it, as invigilators do. */
const ADMIN_TOKEN = "bench-invigilator-token-0123456789";

interface Student {
  token: string;
  sessionId: string;
}

interface Layout {
  subjectId: string;
  sectionId: string;
  id: string;
  options: string[];
}

/** A school with one paper of 100 objective questions over two subjects, and `n` students who began it. */
async function seed(db: Db, n: number): Promise<{ students: Student[]; layout: Layout[]; typeId: string }> {
  const hash = await hashPassword("bench-password");
  const layout: Layout[] = [];
  const ids = db.transaction(() => {
    const seeder = new SeedBuilder(db).educationSystem("Bench System", ["Year 1"]);
    const school = seeder.school({ id: "bench-school", name: "Bench School", educationSystem: "Bench System" });
    const subjects = [school.subject({ name: "Mathematics" }), school.subject({ name: "English" })];
    const exam = school.exam({
      id: "bench-exam",
      name: "Bench exam",
      settings: { timing: { minBriefingWaitSecs: 0 }, access: { maxAttempts: 1 }, security: { maxViolations: 0 } },
    });
    const type = exam.type({ id: "bench-type", type: "Paper 1", timeAllowed: 7200 });
    for (const [s, subjectId] of subjects.entries()) {
      const paper = type.paper({ id: `bench-paper-${s}`, subjectId, paper: "objective" });
      for (let c = 0; c < 2; c++) {
        const sectionId = `bench-section-${s}-${c}`;
        const questions = Array.from({ length: QUESTIONS / 4 }, (_, q) => {
          const id = `bench-q-${s}-${c}-${q}`;
          const options = [0, 1, 2, 3].map((o) => `<p>Option ${o} of question ${id}, with <span data-latex="x^${o}"></span></p>`);
          layout.push({ subjectId: paper.id, sectionId, id, options });
          return { id, question: `<p>Question ${id}</p>`, options, correctAnswer: options[0], points: 1 };
        });
        paper.section({ id: sectionId, name: `Section ${c + 1}`, questions });
      }
    }
    return Array.from({ length: n }, (_, i) =>
      school.student({ studentId: `BENCH-${i}`, passwordHash: hash, firstName: "Bench", lastName: `Student ${i}`, subjects }),
    );
  })();
  const stores = openStores(new SqliteEngine(db));
  const { sessions, auth } = createServices(stores, systemClock);
  const students: { token: string; sessionId: string }[] = [];
  for (const id of ids) {
    const student = (await stores.students.find(id))!;
    const session = await sessions.start(student, { exam: "bench-exam", examType: "bench-type", student: id });
    await sessions.begin(student, session.id);
    students.push({ token: await auth.issueToken(id), sessionId: session.id });
  }
  return { students, layout, typeId: "bench-type" };
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
    probe.on("error", reject);
  });
}

async function startServer(dbFile: string, port: number, guards: string): Promise<ChildProcess> {
  const main = fileURLToPath(new URL("./serve.ts", import.meta.url));
  const args = ["--port", String(port), "--db", dbFile, "--guards", guards, "--admin-token", ADMIN_TOKEN];
  const child = spawn(process.execPath, [...values["server-node-arg"]!, "--import", "tsx", main, ...args], {
    cwd: fileURLToPath(new URL("..", import.meta.url)),
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((resolve, reject) => {
    child.stdout!.on("data", (chunk: Buffer) => {
      if (chunk.toString().includes("Exam server on")) resolve();
    });
    child.once("exit", (code) => reject(new Error(`server exited with ${code}`)));
  });
  return child;
}

/** CPU seconds (user + system) the process has used so far, from /proc; NaN where there is no /proc. */
function cpuSeconds(pid: number): number {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return NaN;
  }
}

function percentile(sorted: number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

/** Runs `n` students for the measured window; the first 4 s (every student's first save) are warm-up. */
async function run(url: string, serverPid: number, students: Student[], layout: Layout[]) {
  const latencies: number[] = [];
  let errors = 0;
  const errorKinds = new Map<string, number>();
  const countError = (kind: string) => {
    errors++;
    if (measuring) errorKinds.set(kind, (errorKinds.get(kind) ?? 0) + 1);
  };
  let measuring = false;
  let stopped = false;
  const timers: NodeJS.Timeout[] = [];

  const saveOnce = async (student: Student, round: number) => {
    // Each round a few answers change, as when a student works through the paper.
    const responses = layout.map((q, i) => ({
      subjectId: q.subjectId,
      sectionId: q.sectionId,
      id: q.id,
      answer: i <= round * 3 ? q.options[(i + round) % 4] : null,
    }));
    const body = JSON.stringify({
      operationName: "saveExamSession",
      query: SAVE,
      variables: {
        input: {
          sessionId: student.sessionId,
          responses,
          timeUsedSecs: round * 4,
          questionsAnswered: Math.min(QUESTIONS, round * 3 + 1),
          totalQuestions: QUESTIONS,
          lastTarget: { subject: 0, section: 0, question: round % 25 },
        },
      },
    });
    const started = performance.now();
    try {
      const response = await fetch(`${url}/graphql`, {
        method: "POST",
        headers: { "content-type": "application/json", accept: "*/*", authorization: `Bearer ${student.token}` },
        body,
      });
      const answer = (await response.json()) as { errors?: { message: string }[] };
      if (!response.ok || answer.errors) countError(`HTTP ${response.status}: ${answer.errors?.[0]?.message ?? ""}`);
    } catch (error) {
      const cause = (error as { cause?: { code?: string; message?: string } }).cause;
      countError(cause?.code ?? cause?.message ?? String(error));
    }
    if (measuring) latencies.push(performance.now() - started);
  };

  students.forEach((student, i) => {
    let round = 0;
    const offset = (i / students.length) * SAVE_INTERVAL_MS;
    timers.push(
      setTimeout(() => {
        void saveOnce(student, round++);
        const every = setInterval(() => {
          if (!stopped) void saveOnce(student, round++);
        }, SAVE_INTERVAL_MS);
        timers.push(every);
      }, offset),
    );
  });

  await new Promise((resolve) => setTimeout(resolve, SAVE_INTERVAL_MS));
  measuring = true;
  errors = 0;
  const windowStart = performance.now();
  const cpuStart = cpuSeconds(serverPid);
  const clientStart = process.cpuUsage();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  measuring = false;
  const serverCpu = cpuSeconds(serverPid) - cpuStart;
  const clientUsage = process.cpuUsage(clientStart);
  const clientCpu = (clientUsage.user + clientUsage.system) / 1e6;
  const elapsed = (performance.now() - windowStart) / 1000;
  stopped = true;
  timers.forEach((t) => clearTimeout(t));
  timers.forEach((t) => clearInterval(t));
  await new Promise((resolve) => setTimeout(resolve, 1000)); // let the last requests finish
  const sorted = [...latencies].sort((a, b) => a - b);
  return {
    saves: latencies.length,
    perSecond: latencies.length / elapsed,
    p50: percentile(sorted, 50),
    p95: percentile(sorted, 95),
    p99: percentile(sorted, 99),
    max: sorted[sorted.length - 1] ?? NaN,
    errors,
    errorKinds,
    serverCpuMsPerSave: (serverCpu * 1000) / Math.max(1, latencies.length),
    serverCpuShare: serverCpu / elapsed,
    clientCpuShare: clientCpu / elapsed,
  };
}

async function main() {
  const dir = mkdtempSync(join(tmpdir(), "cbt-bench-"));
  const dbFile = join(dir, "bench.db");
  const db = openDatabase(dbFile);
  const largest = Math.max(...counts);
  process.stdout.write(`Seeding ${largest} students with begun sessions… `);
  const { students, layout, typeId } = await seed(db, largest);
  db.close();
  console.log("done.");

  const servers = new Map<string, { server: ChildProcess; url: string; sockets: ReturnType<typeof connect>[] }>();
  let broadcasts = 0;
  for (const guards of guardModes) {
    const file = join(dir, `bench-guards-${guards}.db`);
    copyFileSync(dbFile, file);
    const port = await freePort();
    const server = await startServer(file, port, guards);
    const url = `http://127.0.0.1:${port}`;
    const sockets = await Promise.all(
      Array.from({ length: watchers }, async () => {
        const socket = connect(url, { path: "/socket-io", transports: ["websocket"], forceNew: true, auth: { token: ADMIN_TOKEN } });
        await new Promise<void>((resolve) => socket.once("connect", () => resolve()));
        await new Promise((resolve) => socket.emit("joinExamRoom", { examTypeId: typeId }, resolve));
        return socket;
      }),
    );
    sockets.forEach((s) => s.on("studentExamSession", () => broadcasts++));
    servers.set(guards, { server, url, sockets });
  }

  const payloadBytes = JSON.stringify(layout.map((q) => ({ subjectId: q.subjectId, sectionId: q.sectionId, id: q.id, answer: q.options[0] }))).length;
  console.log(
    `Node ${process.version}, ${cpus().length} cores; ${QUESTIONS} questions per save (about ${(payloadBytes / 1024).toFixed(1)} KiB answered), ` +
      `one save per student every ${SAVE_INTERVAL_MS / 1000} s, ${seconds} s measured after a ${SAVE_INTERVAL_MS / 1000} s warm-up, ` +
      `${watchers} room watcher(s).`,
  );
  console.log(`Load average before the run: ${loadavg().map((l) => l.toFixed(2)).join(" ")} (the machine is shared).`);
  console.log("students  guards  saves/s  expected/s  p50 ms  p95 ms  p99 ms  max ms  errors  server CPU ms/save  server CPU use  client CPU use");
  try {
    for (const n of counts) {
      for (const [guards, { server, url }] of servers) {
        const r = await run(url, server.pid!, students.slice(0, n), layout);
        console.log(
          [
            String(n).padStart(8),
            guards.padStart(7),
            r.perSecond.toFixed(1).padStart(8),
            (n / (SAVE_INTERVAL_MS / 1000)).toFixed(1).padStart(11),
            r.p50.toFixed(1).padStart(7),
            r.p95.toFixed(1).padStart(7),
            r.p99.toFixed(1).padStart(7),
            r.max.toFixed(1).padStart(7),
            String(r.errors).padStart(7),
            r.serverCpuMsPerSave.toFixed(2).padStart(19),
            `${(r.serverCpuShare * 100).toFixed(0)}%`.padStart(15),
            `${(r.clientCpuShare * 100).toFixed(0)}%`.padStart(15),
          ].join(" "),
        );
        for (const [kind, count] of r.errorKinds) console.log(`          ${count} × ${kind}`);
      }
    }
    console.log(`Broadcasts received per watcher: ${watchers ? Math.round(broadcasts / watchers / servers.size) : 0} per server.`);
  } finally {
    for (const { server, sockets } of servers.values()) {
      sockets.forEach((s) => s.disconnect());
      server.kill("SIGTERM");
      await new Promise((resolve) => server.once("exit", resolve));
    }
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
