/**
 * Load benchmark: N simulated students, each saving a 100-question payload every 4 seconds over
 * loopback, against the real server started by its own start command. Prints saves per second,
 * latency percentiles and CPU per save for each N. A program that prints figures, not a test:
 * nothing here passes or fails.
 *
 * Each N runs against every setup: a store (SQLite file, PostgreSQL database) served by the start
 * command with `--workers 1` or `--workers 2`, on a fresh copy of one seeded database per setup.
 * Every student's computer has an address of its own on the loopback network (127.0.0.0/8), as
 * in a school lab, chosen so that the students are spread evenly over the workers, which pick
 * connections by the client's address.
 *
 * After each N the database is checked: every student still has one session, and it holds the
 * last save the server acknowledged (its time and its answers), however the saves overtook each
 * other. With two workers, an invigilator then pauses every session through the first worker,
 * and the run counts how many of the students connected to the second one were told.
 *
 * PostgreSQL setups need a cluster: `--postgres <superuser URL>`, or run under
 * `scripts/lib/with-postgres.sh`, which starts a throwaway one; without either they are skipped.
 *
 *   npm --prefix server run bench -- [--students 100,500,1000] [--seconds 20] [--watchers 1]
 *     [--setups sqlite:1,sqlite:2,postgres:1,postgres:2] [--postgres postgres://…]
 *     [--server-node-arg=--cpu-prof ...]   (extra Node options for the server processes, for profiling)
 */
import { spawn, type ChildProcess } from "node:child_process";
import http from "node:http";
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
import { SqliteEngine, type Engine } from "../src/db/sql.js";
import { copySqliteInto, PostgresEngine } from "../src/db/postgres.js";
import pg from "pg";
import { createServices } from "../src/services.js";
import { systemClock } from "../src/clock.js";
import { SeedBuilder } from "../src/seed/builders.js";
import { slotOf } from "../src/workers.js";
import { childrenOf } from "../test/processes.js";

const SAVE_INTERVAL_MS = 4000;
const QUESTIONS = 100;
const SAVE = `mutation saveExamSession($input: SaveExamSessionInput!) { saveExamSession(input: $input) { id } }`;

const { values } = parseArgs({
  options: {
    students: { type: "string", default: "100,500,1000" },
    seconds: { type: "string", default: "20" },
    watchers: { type: "string", default: "1" },
    "server-node-arg": { type: "string", multiple: true, default: [] },
    setups: { type: "string", default: "sqlite:1,sqlite:2,postgres:1,postgres:2" },
    postgres: { type: "string", default: process.env.CBT_TEST_POSTGRES_URL ?? "" },
  },
});
const counts = values.students!.split(",").map(Number);
const seconds = Number(values.seconds);
const watchers = Number(values.watchers);
/** The invigilators' token of the benchmark's servers: room watchers present it, as invigilators do. */
const ADMIN_TOKEN = "bench-invigilator-token-0123456789";

interface Student {
  token: string;
  /** The student's computer: the address its connections come from, and the keep-alive connection. */
  address: string;
  agent: http.Agent;
  sessionId: string;
  /** Rounds count on across the runs, so the time a save reports only grows. */
  round: number;
  /** The highest round the server acknowledged, with the answers it carried. */
  acked: { round: number; answers: (string | null)[] } | null;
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
  const students: Student[] = [];
  for (const id of ids) {
    const student = (await stores.students.find(id))!;
    const session = await sessions.start(student, { exam: "bench-exam", examType: "bench-type", student: id });
    await sessions.begin(student, session.id);
    students.push({ token: await auth.issueToken(id), sessionId: session.id, round: 0, acked: null, address: "", agent: new http.Agent() });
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

/** The real start command with `--workers n`; resolves once it listens. */
async function startServer(db: string, port: number, workers: number): Promise<ChildProcess> {
  const args = ["--port", String(port), "--db", db, "--workers", String(workers)];
  const child = spawn(process.execPath, [...values["server-node-arg"]!, "--import", "tsx", "src/main.ts", ...args], {
    cwd: fileURLToPath(new URL("..", import.meta.url)),
    env: { ...process.env, CBT_ADMIN_TOKEN: ADMIN_TOKEN },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((resolve, reject) => {
    let output = "";
    child.stdout!.on("data", (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes("Exam server on")) resolve();
    });
    child.once("exit", (code) => reject(new Error(`server exited with ${code}`)));
  });
  // The invigilator actions' audit lines are not wanted here.
  child.stdout!.resume();
  return child;
}

/**
 * Loopback addresses for the students' computers, so that student i is served by worker
 * i mod `workers`, and one more address per worker for the invigilator.
 */
function addressesFor(count: number, workers: number): { students: string[]; invigilator: string[] } {
  const bySlot: string[][] = Array.from({ length: workers }, () => []);
  for (let n = 0; bySlot.some((list) => list.length < Math.ceil(count / workers) + 1); n++) {
    const address = `127.1.${Math.floor(n / 250)}.${(n % 250) + 1}`;
    const list = bySlot[slotOf(address, workers)];
    if (list.length < Math.ceil(count / workers) + 1) list.push(address);
  }
  const invigilator = bySlot.map((list) => list.pop()!);
  return { students: Array.from({ length: count }, (_, i) => bySlot[i % workers][Math.floor(i / workers)]), invigilator };
}

/** A live-channel option the client's types leave out: its WebSocket connects from `localAddress`. */
const from = (localAddress: string): object => ({ localAddress });

type Answer = { errors?: { message: string }[] } | null;

/** One POST over `agent`; the status and the parsed answer. */
function post(agent: http.Agent, url: string, headers: Record<string, string>, body: string): Promise<{ status: number; answer: Answer }> {
  return new Promise((resolve, reject) => {
    const request = http.request(url, { method: "POST", agent, headers: { ...headers, "content-length": String(Buffer.byteLength(body)) } }, (response) => {
      const chunks: Buffer[] = [];
      response.on("data", (chunk: Buffer) => chunks.push(chunk));
      response.on("end", () => {
        const text = Buffer.concat(chunks).toString();
        try {
          resolve({ status: response.statusCode ?? 0, answer: text ? JSON.parse(text) : null });
        } catch {
          resolve({ status: response.statusCode ?? 0, answer: { errors: [{ message: text.slice(0, 80) }] } });
        }
      });
      response.on("error", reject);
    });
    request.on("error", reject);
    request.end(body);
  });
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

/** CPU seconds of a process and its children: the start command and, with --workers, its workers. */
function treeCpu(pid: number): number {
  return cpuSeconds(pid) + childrenOf(pid).reduce((n, child) => n + cpuSeconds(child), 0);
}

function percentile(sorted: number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

/** The answers of a student's save of round `round`: a few more, and a few changed, each round. */
function answersOf(round: number, layout: Layout[]): (string | null)[] {
  return layout.map((q, i) => (i <= (round % 40) * 3 ? q.options[(i + round) % 4] : null));
}

/** Runs `n` students for the measured window; the first 4 s (every student's first save) are warm-up. */
async function run(url: string, cpu: () => number, students: Student[], layout: Layout[]) {
  const latencies: number[] = [];
  let errors = 0;
  const errorKinds = new Map<string, number>();
  // Counted from the start of the measured window until every save sent has its answer.
  const countError = (kind: string) => {
    if (!counting) return;
    errors++;
    errorKinds.set(kind, (errorKinds.get(kind) ?? 0) + 1);
  };
  let counting = false;
  let measuring = false;
  let stopped = false;
  let inFlight = 0;
  /** Saves sent from the start of the measured window on. */
  let sent = 0;
  const timers: NodeJS.Timeout[] = [];

  const saveOnce = async (student: Student) => {
    // Each round a few answers change, as when a student works through the paper.
    const round = ++student.round;
    const answers = answersOf(round, layout);
    const responses = layout.map((q, i) => ({ subjectId: q.subjectId, sectionId: q.sectionId, id: q.id, answer: answers[i] }));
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
    inFlight++;
    sent++;
    try {
      const { status, answer } = await post(
        student.agent,
        `${url}/graphql`,
        { "content-type": "application/json", accept: "*/*", authorization: `Bearer ${student.token}` },
        body,
      );
      if (status !== 200 || answer?.errors) countError(`HTTP ${status}: ${answer?.errors?.[0]?.message ?? ""}`);
      else if (!student.acked || round > student.acked.round) student.acked = { round, answers };
    } catch (error) {
      const cause = error as { code?: string; message?: string };
      countError(cause.code ?? cause.message ?? String(error));
    }
    inFlight--;
    if (measuring) latencies.push(performance.now() - started);
  };

  students.forEach((student, i) => {
    const offset = (i / students.length) * SAVE_INTERVAL_MS;
    timers.push(
      setTimeout(() => {
        void saveOnce(student);
        const every = setInterval(() => {
          if (!stopped) void saveOnce(student);
        }, SAVE_INTERVAL_MS);
        timers.push(every);
      }, offset),
    );
  });

  await new Promise((resolve) => setTimeout(resolve, SAVE_INTERVAL_MS));
  measuring = true;
  counting = true;
  sent = 0;
  const windowStart = performance.now();
  const cpuStart = cpu();
  const clientStart = process.cpuUsage();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  measuring = false;
  const serverCpu = cpu() - cpuStart;
  const clientUsage = process.cpuUsage(clientStart);
  const clientCpu = (clientUsage.user + clientUsage.system) / 1e6;
  const elapsed = (performance.now() - windowStart) / 1000;
  stopped = true;
  timers.forEach((t) => clearTimeout(t));
  timers.forEach((t) => clearInterval(t));
  // Every save sent has its answer before the database is checked (and before the server stops).
  const drainDeadline = performance.now() + 120_000;
  while (inFlight > 0 && performance.now() < drainDeadline) await new Promise((resolve) => setTimeout(resolve, 100));
  const sorted = [...latencies].sort((a, b) => a - b);
  return {
    saves: latencies.length,
    perSecond: latencies.length / elapsed,
    p50: percentile(sorted, 50),
    p95: percentile(sorted, 95),
    p99: percentile(sorted, 99),
    max: sorted[sorted.length - 1] ?? NaN,
    errors,
    sent,
    errorKinds,
    serverCpuMsPerSave: (serverCpu * 1000) / Math.max(1, latencies.length),
    serverCpuShare: serverCpu / elapsed,
    clientCpuShare: clientCpu / elapsed,
  };
}

/**
 * Whether the database holds the newest save: one session per student, holding one whole save
 * (its time and its answers belong together), not older than the last the server acknowledged.
 * A newer one than that is right too: a save whose answer was an error may still have been
 * stored (the client sends it again). Returns the students that are wrong, and how many hold a
 * save newer than the last acknowledged.
 */
async function check(engine: Engine, students: Student[], layout: Layout[]): Promise<{ wrong: string[]; newer: number }> {
  const wrong: string[] = [];
  let newer = 0;
  for (const student of students) {
    const rows = await engine.all<{ id: string; time_used_secs: number; responses_json: string }>(
      "SELECT id, time_used_secs, responses_json FROM exam_sessions WHERE student_id = (SELECT student_id FROM exam_sessions WHERE id = ?)",
      [student.sessionId],
    );
    if (rows.length !== 1) {
      wrong.push(`${student.sessionId}: ${rows.length} sessions`);
      continue;
    }
    if (!student.acked) continue;
    const stored = (JSON.parse(rows[0].responses_json) as { id: string; answer: string | null }[]).map((r) => r.answer);
    const round = Number(rows[0].time_used_secs) / 4;
    const expected = answersOf(round, layout);
    if (round < student.acked.round) wrong.push(`${student.sessionId}: time ${rows[0].time_used_secs}, older than the acknowledged ${student.acked.round * 4}`);
    else if (round > student.round) wrong.push(`${student.sessionId}: time ${rows[0].time_used_secs}, never sent`);
    else if (stored.length !== layout.length || stored.some((a, i) => a !== expected[i])) wrong.push(`${student.sessionId}: answers are not those of the save of time ${rows[0].time_used_secs}`);
    else if (round > student.acked.round) newer++;
  }
  return { wrong, newer };
}

/** CPU seconds of a PostgreSQL cluster's processes: the postmaster (found from a backend) and its children. */
async function clusterCpu(engine: Engine): Promise<() => number> {
  const { pid } = (await engine.get<{ pid: number }>("SELECT pg_backend_pid() AS pid"))!;
  const parentOf = (p: number) => Number(readFileSync(`/proc/${p}/stat`, "utf8").split(") ")[1].split(" ")[1]);
  const postmaster = parentOf(pid);
  return () => treeCpu(postmaster);
}

/** A fresh database of the cluster, filled with the seeded SQLite file. */
async function freshPostgres(base: string, seeded: string, name: string): Promise<{ url: string; engine: PostgresEngine }> {
  const admin = new pg.Client({ connectionString: base });
  await admin.connect();
  await admin.query(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
  await admin.query(`CREATE DATABASE ${name}`);
  await admin.end();
  const url = new URL(base);
  url.pathname = `/${name}`;
  const engine = await PostgresEngine.open(url.toString(), { maxConnections: 2 });
  const source = openDatabase(seeded);
  await copySqliteInto(source, engine);
  source.close();
  return { url: url.toString(), engine };
}

/**
 * Pauses every session through the first worker (the invigilator's address is one it serves) and
 * counts how many of the students served by the second worker, each connected from their own
 * computer's address, were told.
 */
async function pauseAcross(url: string, students: Student[], invigilator: string, typeId: string): Promise<{ told: number; listening: number; paused: number }> {
  const onSecond = students.filter((_, i) => i % 2 === 1);
  // A student whose socket could not connect or join counts as not told.
  const sockets = await Promise.all(
    onSecond.map(async (student) => {
      const socket = connect(url, {
        path: "/socket-io",
        transports: ["websocket"],
        forceNew: true,
        reconnection: false,
        timeout: 60_000,
        auth: { token: student.token },
        ...from(student.address),
      });
      const joined = await new Promise<boolean>((resolve) => {
        socket.once("connect", () => socket.emit("joinExamRoom", { examTypeId: typeId }, (a: { ok: boolean }) => resolve(a.ok)));
        socket.once("connect_error", () => resolve(false));
      });
      if (!joined) console.log(`          a student's socket on worker 2 could not join: ${socket.connected ? "refused" : "not connected"}`);
      return socket;
    }),
  );
  const told = new Set<number>();
  sockets.forEach((socket, i) =>
    socket.on("studentExamSession", (m: { session: { status: string } }) => {
      if (m.session.status === "PAUSED") told.add(i);
    }),
  );
  const agent = new http.Agent({ keepAlive: true, localAddress: invigilator } as http.AgentOptions);
  let paused = 0;
  for (let i = 0; i < students.length; i += 20) {
    await Promise.all(
      students.slice(i, i + 20).map(async (student) => {
        const { status } = await post(agent, `${url}/invigilator/sessions/${student.sessionId}/pause`, { authorization: `Bearer ${ADMIN_TOKEN}` }, "").catch(
          () => ({ status: 0 }),
        );
        if (status === 200) paused++;
      }),
    );
  }
  const deadline = performance.now() + 15_000;
  while (told.size < onSecond.length && performance.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
  sockets.forEach((s) => s.disconnect());
  agent.destroy();
  return { told: told.size, listening: onSecond.length, paused };
}

interface Setup {
  store: "sqlite" | "postgres";
  processes: number;
}

async function main() {
  const dir = mkdtempSync(join(tmpdir(), "cbt-bench-"));
  const dbFile = join(dir, "bench.db");
  const db = openDatabase(dbFile);
  const largest = Math.max(...counts);
  process.stdout.write(`Seeding ${largest} students with begun sessions… `);
  const { students: seeded, layout, typeId } = await seed(db, largest);
  db.close();
  console.log("done.");

  const setups: Setup[] = [];
  for (const item of values.setups!.split(",")) {
    const [store, processes] = item.split(":");
    if (store !== "sqlite" && store !== "postgres") throw new Error(`Unknown store in --setups: ${store}`);
    if (store === "postgres" && !values.postgres) {
      console.log(`Skipped ${item}: no PostgreSQL cluster (give --postgres, or run under scripts/lib/with-postgres.sh).`);
      continue;
    }
    setups.push({ store, processes: Number(processes ?? 1) });
  }

  const payloadBytes = JSON.stringify(layout.map((q) => ({ subjectId: q.subjectId, sectionId: q.sectionId, id: q.id, answer: q.options[0] }))).length;
  console.log(
    `Node ${process.version}, ${cpus().length} cores; ${QUESTIONS} questions per save (about ${(payloadBytes / 1024).toFixed(1)} KiB answered), ` +
      `one save per student every ${SAVE_INTERVAL_MS / 1000} s, ${seconds} s measured after a ${SAVE_INTERVAL_MS / 1000} s warm-up, ` +
      `${watchers} room watcher(s).`,
  );
  console.log(`Load average before the run: ${loadavg().map((l) => l.toFixed(2)).join(" ")} (the machine is shared).`);
  console.log("procs: the start command's --workers. CPU per save: the server processes' CPU (with --workers 2, the first process and");
  console.log("its workers), and (PostgreSQL) the database cluster's, divided by the saves. db commits/save: the database's committed");
  console.log("transactions (a statement outside one counts as one) over the saves sent, the bench's own reads included.");
  console.log(
    "store     procs students  saves/s  expected/s  p50 ms  p95 ms  p99 ms  max ms  errors  server CPU ms/save  db CPU ms/save  db commits/save  client CPU use",
  );
  let broadcasts = 0;
  try {
    for (const [index, setup] of setups.entries()) {
      // Every setup starts from the same seeded sessions, each student at an address of the worker that is to serve it.
      const addresses = addressesFor(seeded.length, setup.processes);
      const students = seeded.map((s, i) => ({
        ...s,
        round: 0,
        acked: null,
        address: addresses.students[i],
        agent: new http.Agent({ keepAlive: true, maxSockets: 2, localAddress: addresses.students[i] } as http.AgentOptions),
      }));
      let target: string;
      let engine: Engine;
      let dbCpu: () => number = () => 0;
      // Transactions the database committed, every statement outside a transaction counting as one.
      let dbCommits: () => Promise<number> = async () => 0;
      if (setup.store === "sqlite") {
        target = join(dir, `bench-${index}.db`);
        copyFileSync(dbFile, target);
        engine = new SqliteEngine(openDatabase(target));
      } else {
        const fresh = await freshPostgres(values.postgres!, dbFile, `cbt_bench_${index}`);
        target = fresh.url;
        engine = fresh.engine;
        dbCpu = await clusterCpu(engine);
        const own = engine;
        dbCommits = async () =>
          Number((await own.get<{ n: number }>("SELECT xact_commit AS n FROM pg_stat_database WHERE datname = current_database()"))!.n);
      }
      const port = await freePort();
      const server = await startServer(target, port, setup.processes);
      const url = `http://127.0.0.1:${port}`;
      const sockets = await Promise.all(
        Array.from({ length: watchers }, async () => {
          const socket = connect(url, {
            path: "/socket-io",
            transports: ["websocket"],
            forceNew: true,
            auth: { token: ADMIN_TOKEN },
            ...from(addresses.invigilator[0]),
          });
          await new Promise<void>((resolve) => socket.once("connect", () => resolve()));
          await new Promise((resolve) => socket.emit("joinExamRoom", { examTypeId: typeId }, resolve));
          return socket;
        }),
      );
      sockets.forEach((s) => s.on("studentExamSession", () => broadcasts++));
      const serverCpu = () => treeCpu(server.pid!);
      try {
        for (const n of counts) {
          const dbStart = dbCpu();
          const commitsStart = await dbCommits();
          const r = await run(url, serverCpu, students.slice(0, n), layout);
          const dbMsPerSave = ((dbCpu() - dbStart) * 1000) / Math.max(1, r.saves);
          // Over every save sent, the drained ones after the window included.
          const commitsPerSave = ((await dbCommits()) - commitsStart) / Math.max(1, r.sent);
          console.log(
            [
              setup.store.padEnd(9),
              String(setup.processes).padStart(5),
              String(n).padStart(8),
              r.perSecond.toFixed(1).padStart(8),
              (n / (SAVE_INTERVAL_MS / 1000)).toFixed(1).padStart(11),
              r.p50.toFixed(1).padStart(7),
              r.p95.toFixed(1).padStart(7),
              r.p99.toFixed(1).padStart(7),
              r.max.toFixed(1).padStart(7),
              String(r.errors).padStart(7),
              r.serverCpuMsPerSave.toFixed(2).padStart(19),
              (setup.store === "postgres" ? dbMsPerSave.toFixed(2) : "-").padStart(15),
              (setup.store === "postgres" ? commitsPerSave.toFixed(1) : "-").padStart(17),
              `${(r.clientCpuShare * 100).toFixed(0)}%`.padStart(15),
            ].join(" "),
          );
          for (const [kind, count] of r.errorKinds) console.log(`          ${count} × ${kind}`);
          const { wrong, newer } = await check(engine, students.slice(0, n), layout);
          console.log(
            `          database check: ${n - wrong.length} of ${n} students hold one whole save, their newest` +
              ` (${newer} of them one newer than the last acknowledged, whose answer was an error)${wrong.length ? `; ${wrong.slice(0, 3).join("; ")}` : ""}`,
          );
        }
        if (setup.processes >= 2) {
          const { told, listening, paused } = await pauseAcross(url, students.slice(0, largest), addresses.invigilator[0], typeId);
          console.log(`          pause across workers: ${paused} sessions paused through worker 1; ${told} of the ${listening} students connected to worker 2 were told`);
        }
      } finally {
        sockets.forEach((s) => s.disconnect());
        students.forEach((s) => s.agent.destroy());
        server.kill("SIGTERM");
        await new Promise((resolve) => server.once("exit", resolve));
        await engine.close();
      }
    }
    console.log(`Broadcasts received per watcher: ${watchers && setups.length ? Math.round(broadcasts / watchers / setups.length) : 0} per setup.`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
