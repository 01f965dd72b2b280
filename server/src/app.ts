import http from "node:http";
import { readFileSync } from "node:fs";
import { createSchema, createYoga } from "graphql-yoga";
import { Server as SocketServer } from "socket.io";
import type { Db } from "./db/database.js";
import { systemClock, type Clock } from "./clock.js";
import { QuestionIndex } from "./domain/exams/catalog.js";
import { SessionService } from "./domain/sessions/service.js";
import { ResultService } from "./domain/results/service.js";
import { studentForAuthorization } from "./domain/auth/service.js";
import type { Context, Services } from "./graphql/context.js";
import { resolvers } from "./resolvers/index.js";
import { LiveHub } from "./live/hub.js";
import { handleCors, originPolicy } from "./http/cors.js";
import { handleProbe } from "./http/probes.js";
import { BodyTooLarge, readBody } from "./http/body.js";
import { handleInvigilator, INVIGILATOR_PREFIX } from "./invigilator/http.js";

export const SOCKET_PATH = "/socket-io";
/** Largest GraphQL request accepted: far above a paper of long written answers, far below harm. */
export const MAX_BODY_BYTES = 8 * 1024 * 1024;

const typeDefs = readFileSync(new URL("./schema.graphql", import.meta.url), "utf8");

export interface AppOptions {
  db: Db;
  clock?: Clock;
  /** Bearer token of the invigilator interface; without one that interface is switched off. */
  adminToken?: string;
  /** Browser origins allowed besides the app origin and loopback pages. */
  extraOrigins?: string[];
  /** Where unexpected errors are written; secrets never reach it. */
  log?: (message: string) => void;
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

/** Builds the HTTP server with GraphQL, the live channel, the probes and the invigilator endpoint. */
export function createApp(options: AppOptions): App {
  const { db } = options;
  const clock = options.clock ?? systemClock;
  const log = options.log ?? ((m: string) => console.error(m));
  const allowed = originPolicy(options.extraOrigins);

  const questionIndex = new QuestionIndex(db);
  const sessions = new SessionService(db, clock, questionIndex, (session) => hub.publish(session));
  const services: Services = { db, clock, questionIndex, sessions, results: new ResultService(db, clock, sessions) };

  const yoga = createYoga<{ authorization: string | null }, Context>({
    schema: createSchema<Context & { authorization: string | null }>({ typeDefs, resolvers }),
    graphqlEndpoint: "/graphql",
    graphiql: false,
    landingPage: false,
    cors: false, // handled below for every path alike
    // Refusals carry a code and reach the student as written; anything else is reported as
    // "Unexpected error." and logged here with its stack.
    maskedErrors: true,
    context: ({ authorization }) => ({ ...services, student: studentForAuthorization(db, clock, authorization) }),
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
      return handleInvigilator(req, res, url.pathname, sessions, options.adminToken);
    }
    if (url.pathname !== "/graphql") {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("Not found");
      return;
    }
    let body: Buffer | undefined;
    if (req.method === "POST") {
      try {
        body = await readBody(req, MAX_BODY_BYTES);
      } catch (error) {
        if (!(error instanceof BodyTooLarge)) throw error;
        const text = graphqlErrorBody(`The request is too large: at most ${MAX_BODY_BYTES / 1024 / 1024} MiB is accepted.`);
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
      { authorization: headers.get("authorization") },
    );
    res.statusCode = response.status;
    response.headers.forEach((value, name) => {
      if (!name.startsWith("access-control-")) res.setHeader(name, value);
    });
    res.end(Buffer.from(await response.arrayBuffer()));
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
  const hub = new LiveHub(io, db);

  return {
    server,
    io,
    services,
    close: () =>
      new Promise<void>((resolve) => {
        io.close(() => resolve());
        server.closeAllConnections?.();
      }),
  };
}
