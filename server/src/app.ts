import http from "node:http";
import { readFileSync } from "node:fs";
import { createSchema, createYoga } from "graphql-yoga";
import { maxAliasesPlugin } from "@escape.tech/graphql-armor-max-aliases";
import { maxDepthPlugin } from "@escape.tech/graphql-armor-max-depth";
import { maxTokensPlugin } from "@escape.tech/graphql-armor-max-tokens";
import { Server as SocketServer } from "socket.io";
import type { Db } from "./db/database.js";
import { SqliteEngine, type Engine } from "./db/sql.js";
import { PostgresEngine } from "./db/postgres.js";
import { createAdapter } from "@socket.io/postgres-adapter";
import { createAdapter as createClusterAdapter } from "@socket.io/cluster-adapter";
import { systemClock, type Clock } from "./clock.js";
import { openStores } from "./db/stores.js";
import { DEFAULT_SESSION_POLICY, type SessionPolicy } from "./domain/sessions/service.js";
import { DEFAULT_THROTTLE, Throttle, type ThrottleSettings } from "./domain/auth/throttle.js";
import { createServices } from "./services.js";
import type { Context, Services } from "./graphql/context.js";
import { resolvers } from "./resolvers/index.js";
import { LiveHub } from "./live/hub.js";
import { handleCors, originPolicy } from "./http/cors.js";
import { handleProbe } from "./http/probes.js";
import { BodyTooLarge, readBody } from "./http/body.js";
import { handleInvigilator, INVIGILATOR_PREFIX, type SchoolKey } from "./invigilator/http.js";
import { MIN_ADMIN_TOKEN_CHARS } from "./invigilator/token.js";

export const SOCKET_PATH = "/socket-io";
/**
 * Largest GraphQL request accepted from a signed-in student: far above a paper of long written
 * answers (a save carries them all), far below harm.
 */
export const MAX_BODY_BYTES = 8 * 1024 * 1024;
/** Largest request without a bearer token: a sign-in or a code redemption is well under 1 KiB. */
export const MAX_ANONYMOUS_BODY_BYTES = 16 * 1024;

/**
 * Limits on the operation document itself (the answers travel as variables, outside it). The
 * largest document the client sends has about 200 tokens, nests 8 deep and uses no alias.
 */
export interface QueryLimits {
  maxTokens: number;
  maxDepth: number;
  maxAliases: number;
}
export const DEFAULT_QUERY_LIMITS: QueryLimits = { maxTokens: 1500, maxDepth: 12, maxAliases: 10 };

/** Failed sign-ins and code redemptions: strict per account, lenient per address (a school lab may share one). */
export const DEFAULT_SOURCE_THROTTLE: ThrottleSettings = {
  ...DEFAULT_THROTTLE,
  freeFailures: 100,
  baseDelayMs: 500,
  maxDelayMs: 30_000,
  lockoutFailures: 2000,
  lockoutMs: 10 * 60_000,
};

const typeDefs = readFileSync(new URL("./schema.graphql", import.meta.url), "utf8");

export interface AppOptions {
  /** The database: an engine, or an open SQLite file. */
  db: Engine | Db;
  clock?: Clock;
  /** Bearer token of the invigilator interface; without one that interface is switched off. */
  adminToken?: string;
  /** Browser origins allowed besides the app origin and loopback pages. */
  extraOrigins?: string[];
  /** The school's key pair that opens students' answer files (see `parseSchoolSecretKey`); without it imports are refused. */
  schoolKey?: SchoolKey;
  /** Where unexpected errors are written; secrets never reach it. */
  log?: (message: string) => void;
  /** Where a line per invigilator action is written (who, what, which session, the outcome). */
  audit?: (line: string) => void;
  /** The late hand-in window and the grace of the server's clock. */
  sessionPolicy?: Partial<SessionPolicy>;
  /** How failed sign-ins and code redemptions are slowed, per account and per source address. */
  throttle?: { account?: Partial<ThrottleSettings>; source?: Partial<ThrottleSettings> };
  queryLimits?: Partial<QueryLimits>;
  /** How often sessions whose time is over are handed in without their client, in ms. */
  sweepIntervalMs?: number;
  /**
   * Joins this process to the others serving the same database, so a change made on any process
   * reaches sockets connected to any other. True: the live channel's rooms are shared through
   * PostgreSQL (Socket.IO's adapter for it), across machines; needs the database to be
   * PostgreSQL. "workers": shared with the other worker processes of `--workers N` on this
   * machine, through the first process (Socket.IO's adapter for Node's cluster), whatever the store.
   */
  shareLive?: boolean | "workers";
}

export interface App {
  server: http.Server;
  io: SocketServer;
  services: Services;
  close(): Promise<void>;
}

function graphqlErrorBody(message: string) {
  return JSON.stringify({ errors: [{ message, extensions: { code: "BAD_USER_INPUT" } }] });
}

function withoutOriginalErrors(answer: Buffer): Buffer {
  try {
    const body = JSON.parse(answer.toString("utf8")) as { errors?: { extensions?: Record<string, unknown> }[] };
    for (const error of body.errors ?? []) delete error.extensions?.originalError;
    return Buffer.from(JSON.stringify(body));
  } catch {
    return Buffer.from(graphqlErrorBody("The request could not be read."));
  }
}

/** Builds the HTTP server with GraphQL, the live channel, the probes and the invigilator endpoint. */
export function createApp(options: AppOptions): App {
  const engine: Engine = "kind" in options.db ? options.db : new SqliteEngine(options.db);
  const clock = options.clock ?? systemClock;
  const log = options.log ?? ((m: string) => console.error(m));
  const audit = options.audit ?? ((line: string) => console.log(`${new Date(clock.now()).toISOString()} ${line}`));
  if (options.adminToken !== undefined && options.adminToken.length < MIN_ADMIN_TOKEN_CHARS) {
    throw new Error(`The admin token must be at least ${MIN_ADMIN_TOKEN_CHARS} characters long.`);
  }
  const allowed = originPolicy(options.extraOrigins);

  const stores = openStores(engine);
  const policy: SessionPolicy = { ...DEFAULT_SESSION_POLICY, ...options.sessionPolicy };
  const services = createServices(stores, clock, { policy, onChange: (session, kind) => hub.publish(session, kind) });
  const { auth, sessions } = services;
  const throttles = {
    account: new Throttle(stores, clock, { ...DEFAULT_THROTTLE, ...options.throttle?.account }),
    source: new Throttle(stores, clock, { ...DEFAULT_SOURCE_THROTTLE, ...options.throttle?.source }),
  };
  const limits = { ...DEFAULT_QUERY_LIMITS, ...options.queryLimits };


  const yoga = createYoga<{ authorization: string | null; address: string }, Context>({
    schema: createSchema<Context & { authorization: string | null; address: string }>({ typeDefs, resolvers }),
    // Checked while the document is parsed and validated, before any resolver runs.
    plugins: [
      maxTokensPlugin({ n: limits.maxTokens }),
      maxDepthPlugin({ n: limits.maxDepth, flattenFragments: true }),
      // `__typename` is counted too: aliases of it cost as much to answer as any other field.
      maxAliasesPlugin({ n: limits.maxAliases, allowList: [] }),
    ],
    graphqlEndpoint: "/graphql",
    graphiql: false,
    landingPage: false,
    cors: false, // handled below for every path alike
    // Refusals carry a code and reach the student as written; anything else is reported as
    // "Unexpected error." and logged here with its stack.
    maskedErrors: true,
    context: async ({ authorization, address }) => ({
      ...services,
      student: await auth.studentForAuthorization(authorization),
      guard: { ...throttles, address },
    }),
  });

  const server = http.createServer((req, res) => {
    void route(req, res).catch((error: unknown) => {
      log(`Request failed: ${error instanceof Error ? error.stack ?? error.message : String(error)}`);
      if (!res.headersSent) res.writeHead(500, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ errors: [{ message: "Unexpected error." }] }));
    });
  });

  // Clients save every few seconds over a kept-alive connection. Node closes idle connections
  // after 5 s, and a save sent on a connection as it closes fails with a reset; keeping them open
  // longer than any gap between saves avoids that race.
  server.keepAliveTimeout = 65_000;
  server.headersTimeout = 66_000;

  async function route(req: http.IncomingMessage, res: http.ServerResponse) {
    if (handleCors(req, res, allowed)) return;
    const url = new URL(req.url ?? "/", "http://localhost");
    if (handleProbe(req, res, url.pathname, clock.now())) return;
    if (url.pathname.startsWith(INVIGILATOR_PREFIX)) {
      return handleInvigilator(req, res, url.pathname, sessions, options.adminToken, audit, options.schoolKey);
    }
    if (url.pathname !== "/graphql") {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("Not found");
      return;
    }
    let body: Buffer | undefined;
    if (req.method === "POST") {
      const limit = req.headers.authorization?.trim() ? MAX_BODY_BYTES : MAX_ANONYMOUS_BODY_BYTES;
      try {
        body = await readBody(req, limit);
      } catch (error) {
        if (!(error instanceof BodyTooLarge)) throw error;
        const size = limit >= 1024 * 1024 ? `${limit / 1024 / 1024} MiB` : `${limit / 1024} KiB`;
        const text = graphqlErrorBody(`The request is too large: at most ${size} is accepted.`);
        res.writeHead(413, { "Content-Type": "application/json; charset=utf-8", Connection: "close" });
        res.end(text);
        return;
      }
    }
    const headers = new Headers();
    for (const [name, value] of Object.entries(req.headers)) {
      if (typeof value === "string") headers.set(name, value);
      else if (Array.isArray(value)) headers.set(name, value.join(", "));
    }
    const response = await yoga.fetch(
      new Request(new URL(url.pathname + url.search, "http://localhost"), { method: req.method, headers, body: body as unknown as BodyInit | undefined }),
      { authorization: headers.get("authorization"), address: req.socket.remoteAddress ?? "" },
    );
    res.statusCode = response.status;
    response.headers.forEach((value, name) => {
      if (!name.startsWith("access-control-") && name !== "content-length") res.setHeader(name, value);
    });
    const answer = Buffer.from(await response.arrayBuffer());
    // A request the server could not read (bad JSON, no query) is answered with what was wrong,
    // never with the text that was sent.
    res.end(response.status === 400 ? withoutOriginalErrors(answer) : answer);
  }

  const io = new SocketServer(server, {
    path: SOCKET_PATH,
    cors: { origin: (origin, done) => done(null, allowed(origin) ? origin : false), credentials: true },
    // Browsers send an Origin; a page from anywhere else may not open the channel. Tools without
    // an Origin (the invigilator console, tests) are not browsers and pass.
    allowRequest: (req, done) => done(null, req.headers.origin === undefined || allowed(req.headers.origin)),
    maxHttpBufferSize: 64 * 1024,
  });
  // Created last, once the channel exists; sessions change only after the server is listening.
  if (options.shareLive === "workers") {
    io.adapter(createClusterAdapter());
  } else if (options.shareLive) {
    if (!(engine instanceof PostgresEngine)) throw new Error("A live channel shared between machines needs PostgreSQL.");
    io.adapter(createAdapter(engine.forLiveAdapter(), { tableName: "socket_io_attachments" }));
  }
  const hub = new LiveHub(io, stores, auth, options.adminToken, Boolean(options.shareLive));

  const sweep = setInterval(() => {
    sessions.sweepTimedOut().catch((error: unknown) => {
      log(`Handing in timed-out sessions failed: ${error instanceof Error ? error.stack ?? error.message : String(error)}`);
    });
  }, options.sweepIntervalMs ?? 15_000);
  sweep.unref();

  return {
    server,
    io,
    services,
    close: () =>
      new Promise<void>((resolve) => {
        clearInterval(sweep);
        hub.close();
        io.close(() => resolve());
        server.closeAllConnections?.();
      }),
  };
}
