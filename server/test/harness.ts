import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { AddressInfo } from "node:net";
import { io as connect, type Socket } from "socket.io-client";
import { randomUUID } from "node:crypto";
import pg from "pg";
import { openDatabase, type Db } from "../src/db/database.js";
import { SqliteEngine, type Engine, type Param } from "../src/db/sql.js";
import { copySqliteInto, PostgresEngine } from "../src/db/postgres.js";
import { createApp, type App, type AppOptions } from "../src/app.js";
import { ManualClock, type Clock } from "../src/clock.js";
import { seedDemo, DEMO_PASSWORD } from "../src/seed/demo.js";

export const ADMIN_TOKEN = "test-admin-token";

export interface GraphQLAnswer<T = Record<string, any>> {
  status: number;
  data?: T | null;
  errors?: { message: string; extensions?: { code?: string; [key: string]: unknown } }[];
}

/**
 * With CBT_TEST_POSTGRES_URL set (a superuser URL of a test cluster), every test server runs on
 * a fresh PostgreSQL database of that cluster instead of a fresh SQLite file.
 */
export const POSTGRES_URL = process.env.CBT_TEST_POSTGRES_URL || null;

/** A fresh database of the test cluster, and how to drop it. */
export async function freshPostgres(): Promise<{ url: string; drop(): Promise<void> }> {
  const name = `cbt_test_${randomUUID().replace(/-/g, "")}`;
  const admin = async (sql: string) => {
    const client = new pg.Client({ connectionString: POSTGRES_URL! });
    await client.connect();
    try {
      await client.query(sql);
    } finally {
      await client.end();
    }
  };
  await admin(`CREATE DATABASE ${name}`);
  const url = new URL(POSTGRES_URL!);
  url.pathname = `/${name}`;
  return { url: url.toString(), drop: () => admin(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`) };
}

export interface TestServer {
  url: string;
  /** The engine the server runs on: SQLite, or PostgreSQL with CBT_TEST_POSTGRES_URL. */
  engine: Engine;
  /** The URL of the server's PostgreSQL database, or null on SQLite. */
  postgresUrl: string | null;
  /** Rows of a statement with `?` placeholders, read from the server's database. */
  query<T = Record<string, any>>(sql: string, params?: Param[]): Promise<T[]>;
  app: App;
  clock: ManualClock;
  gql<T = Record<string, any>>(query: string, variables?: Record<string, unknown>, token?: string): Promise<GraphQLAnswer<T>>;
  login(studentId: string, password?: string): Promise<{ token: string; id: string }>;
  /** A live-channel socket presenting `token` (a student's sign-in or the admin token) in its handshake. */
  socket(options?: { origin?: string; token?: string }): Promise<Socket>;
  invigilate(method: string, path: string, body?: unknown, token?: string): Promise<{ status: number; body: any }>;
  close(): Promise<void>;
}

/**
 * A real server on a loopback port over a fresh database (a SQLite file, or a PostgreSQL
 * database with CBT_TEST_POSTGRES_URL). `seed` fills the database; the demo school is the
 * default. Time moves only when a test advances the clock.
 */
export async function startServer(
  options: {
    seed?: (db: Db, now: number) => void | Promise<void>;
    adminToken?: string | null;
    app?: Partial<AppOptions>;
    /** A second node of `node`: another server process's worth on the same PostgreSQL database. */
    nodeOf?: TestServer;
    /** With `nodeOf`: the URL the second node reaches that database by (through a proxy, say). */
    through?: string;
    /** The server's clock, made from its engine and the test's own clock (which it may read through). */
    clockOf?: (engine: Engine, local: ManualClock) => Promise<Clock>;
    /** Where the test's clock starts (ms since 1970); a fixed morning by default. */
    startAt?: number;
  } = {},
): Promise<TestServer> {
  const dir = mkdtempSync(join(tmpdir(), "cbt-server-test-"));
  const db = openDatabase(join(dir, "test.db"));
  const clock = new ManualClock(options.startAt);
  await (options.seed ?? seedDemo)(db, clock.now());
  let engine: Engine;
  let drop = async () => {};
  let postgresUrl: string | null = null;
  if (options.nodeOf) {
    postgresUrl = options.nodeOf.postgresUrl;
    if (!postgresUrl) throw new Error("A second node needs the first on PostgreSQL.");
    engine = await PostgresEngine.open(options.through ?? postgresUrl, { maxConnections: 5 });
  } else if (POSTGRES_URL) {
    // Fixtures are built in SQLite, as everywhere, and copied over.
    const fresh = await freshPostgres();
    drop = fresh.drop;
    postgresUrl = fresh.url;
    engine = await PostgresEngine.open(fresh.url, { maxConnections: 5 });
    await copySqliteInto(db, engine);
  } else {
    engine = new SqliteEngine(db);
  }
  const app = createApp({
    db: engine,
    clock: options.clockOf ? await options.clockOf(engine, clock) : clock,
    adminToken: options.adminToken === null ? undefined : (options.adminToken ?? ADMIN_TOKEN),
    log: () => {},
    audit: () => {},
    ...options.app,
  });
  await new Promise<void>((resolve) => app.server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${(app.server.address() as AddressInfo).port}`;
  const sockets: Socket[] = [];

  const gql: TestServer["gql"] = async (query, variables = {}, token) => {
    const response = await fetch(`${url}/graphql`, {
      method: "POST",
      headers: { "content-type": "application/json", authorization: token ? `Bearer ${token}` : "" },
      body: JSON.stringify({ query, variables }),
    });
    return { status: response.status, ...(await response.json()) };
  };

  return {
    url,
    engine,
    postgresUrl,
    query: (sql, params) => engine.all(sql, params),
    app,
    clock,
    gql,
    async login(studentId, password = DEMO_PASSWORD) {
      const answer = await gql(
        `mutation($s: String!, $p: String!) { studentLogin(studentId: $s, password: $p) { token student { id } } }`,
        { s: studentId, p: password },
      );
      if (!answer.data?.studentLogin) throw new Error(`login failed: ${JSON.stringify(answer.errors)}`);
      return { token: answer.data.studentLogin.token, id: answer.data.studentLogin.student.id };
    },
    async socket({ origin, token } = {}) {
      const socket = connect(url, {
        path: "/socket-io",
        auth: token ? { token } : undefined,
        forceNew: true,
        reconnection: false,
        transports: origin ? ["polling"] : ["websocket"],
        extraHeaders: origin ? { origin } : undefined,
      });
      sockets.push(socket);
      await new Promise<void>((resolve, reject) => {
        socket.once("connect", () => resolve());
        socket.once("connect_error", reject);
      });
      return socket;
    },
    async invigilate(method, path, body, token = ADMIN_TOKEN) {
      const response = await fetch(`${url}/invigilator/${path}`, {
        method,
        headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return { status: response.status, body: await response.json() };
    },
    async close() {
      for (const s of sockets) s.disconnect();
      await app.close();
      await engine.close();
      if (POSTGRES_URL) db.close();
      await drop();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** The code of the first error of an answer. */
export const codeOf = (answer: GraphQLAnswer) => answer.errors?.[0]?.extensions?.code;

/** Resolves with the next `event` on `socket`, or rejects after `ms`. */
export function nextEvent<T = any>(socket: Socket, event: string, ms = 2000): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} within ${ms} ms`)), ms);
    socket.once(event, (payload: T) => {
      clearTimeout(timer);
      resolve(payload);
    });
  });
}

/** Collects every `event` on `socket` from now on. */
export function collect<T = any>(socket: Socket, event: string): T[] {
  const seen: T[] = [];
  socket.on(event, (payload: T) => seen.push(payload));
  return seen;
}

export function joinRoom(socket: Socket, examTypeId: string): Promise<{ ok: boolean }> {
  return new Promise((resolve) => socket.emit("joinExamRoom", { examTypeId }, resolve));
}

// --- operation documents shared by the tests, as the client writes them

export const START = `mutation startExamSession($input: StartExamSessionInput!) {
  startExamSession(input: $input) {
    sessionId status attemptNumber timeAllowedSecs extraTimeSecs timeUsedSecs shuffleSeed createdAt
    minBriefingWaitSecs briefingWaitRemainingSecs closesInSecs
    responses { subjectId sectionId id answer } lastTarget { subject section question }
  }
}`;
export const BEGIN = `mutation beginExamSession($input: BeginExamSessionInput!) {
  beginExamSession(input: $input) { sessionId status timeAllowedSecs extraTimeSecs timeUsedSecs closesInSecs }
}`;
export const SAVE = `mutation saveExamSession($input: SaveExamSessionInput!) { saveExamSession(input: $input) { id } }`;
export const EXISTING = `query existingSession($examType: ID!, $student: ID!) {
  existingSession(examType: $examType, student: $student) {
    sessionId status attemptNumber timeAllowedSecs extraTimeSecs timeUsedSecs
    responses { subjectId sectionId id answer } lastTarget { subject section question }
    override { extraTime attemptLimit allowAccess }
  }
}`;
export const QUESTIONS = `query examQuestions($input: GetExamQuestionsInput!) {
  examQuestions(input: $input) {
    id paper subject { id name } totalQuestions
    sections { id name passage passageImage electiveAnswerCount questions { id question options questionType points compulsory section image } }
  }
}`;
export const SUBMIT = `mutation submitResponse($input: SubmitExamResponseInput!) {
  submitResponse(input: $input) {
    grades { attempts id subject { name } percentage totalPoints totalQuestions }
    review { id subjectName paper sectionName number question questionType options studentAnswer answered
             correctAnswer explanation feedback isCorrect score maxScore pending }
    timeTaken
  }
}`;
export const VIOLATION = `mutation reportViolation($input: ReportViolationInput!) { reportViolation(input: $input) { violations autoSubmitted } }`;
