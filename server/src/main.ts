import cluster from "node:cluster";
import { mkdirSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { parseArgs } from "node:util";
import { openDatabase } from "./db/database.js";
import { copySqliteInto, PostgresEngine } from "./db/postgres.js";
import { SqliteEngine, type Engine } from "./db/sql.js";
import { createApp } from "./app.js";
import { SharedClock, systemClock } from "./clock.js";
import { seedDemo } from "./seed/demo.js";
import { MIN_ADMIN_TOKEN_CHARS } from "./invigilator/token.js";
import { parseSchoolSecretKey } from "./domain/sessions/answerFile.js";
import { runPrimary, serveHandedConnections } from "./workers.js";

const USAGE = `Usage: npm start -- --port <port> --db <file | postgres://…> [--seed demo] [--host <address>] [--workers <n>]
  --port        port to listen on (default 4000)
  --db          SQLite file (created when missing), or a PostgreSQL URL (postgres://user:password@host:port/database)
  --seed demo   when the database holds no school yet, fill it with the demo school
  --host        address to listen on (default 127.0.0.1)
  --workers     worker processes behind the one port (default 1)
  --cors-origin another browser origin to admit (repeatable)
Environment: CBT_ADMIN_TOKEN (at least 16 characters) switches on the invigilator interface with that bearer token;
CBT_SCHOOL_SECRET_KEY (Base64 of the school's 32-byte secret key) lets invigilators import students' answer files.`;

const isPostgres = (db: string) => /^postgres(ql)?:\/\//i.test(db);

async function openEngine(db: string): Promise<Engine> {
  if (isPostgres(db)) return PostgresEngine.open(db);
  // npm runs the script inside server/; a relative path means one relative to where it was typed.
  const file = db === ":memory:" ? db : resolve(process.env.INIT_CWD ?? process.cwd(), db);
  if (file !== ":memory:") mkdirSync(dirname(file), { recursive: true });
  return new SqliteEngine(openDatabase(file));
}

/** Fills a database without a school with the demo school; seeding is one transaction. */
async function seedIfEmpty(engine: Engine, label: string): Promise<void> {
  if (await engine.get("SELECT 1 FROM schools LIMIT 1")) return;
  if (engine instanceof SqliteEngine) {
    await seedDemo(engine.db);
  } else {
    // The demo school is built where the seed code runs, in SQLite, and copied over.
    const scratch = openDatabase(":memory:");
    await seedDemo(scratch);
    await copySqliteInto(scratch, engine);
    scratch.close();
  }
  console.log(`Seeded ${label} with the demo school.`);
}

async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      port: { type: "string", default: "4000" },
      db: { type: "string" },
      seed: { type: "string" },
      host: { type: "string", default: "127.0.0.1" },
      workers: { type: "string", default: "1" },
      "cors-origin": { type: "string", multiple: true, default: [] },
      help: { type: "boolean", default: false },
    },
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const port = Number(values.port);
  const workers = Number(values.workers);
  if (!values.db || !Number.isInteger(port) || port < 0 || port > 65535 || !Number.isInteger(workers) || workers < 1) {
    console.error(USAGE);
    process.exit(2);
  }
  if (workers > 1 && values.db === ":memory:") {
    console.error("Several worker processes share one database: give --db a file or a PostgreSQL URL, not :memory:.");
    process.exit(2);
  }
  if (values.seed !== undefined && values.seed !== "demo") {
    console.error(`Unknown seed "${values.seed}": the only seed is "demo".`);
    process.exit(2);
  }
  const adminToken = process.env.CBT_ADMIN_TOKEN?.trim() || undefined;
  if (adminToken !== undefined && adminToken.length < MIN_ADMIN_TOKEN_CHARS) {
    console.error(`CBT_ADMIN_TOKEN is too short: use at least ${MIN_ADMIN_TOKEN_CHARS} characters (for example: head -c 24 /dev/urandom | base64).`);
    process.exit(2);
  }
  let schoolKey;
  const secret = process.env.CBT_SCHOOL_SECRET_KEY?.trim();
  if (secret) {
    try {
      schoolKey = await parseSchoolSecretKey(secret);
    } catch (error) {
      console.error(`CBT_SCHOOL_SECRET_KEY: ${error instanceof Error ? error.message : String(error)}`);
      process.exit(2);
    }
  }
  const label = isPostgres(values.db) ? "the PostgreSQL database" : values.db;

  const banner = (actual: number, more = "") => {
    console.log(`Exam server on http://${values.host}:${actual}${more} (GraphQL /graphql, live sessions /socket-io)`);
    console.log(adminToken ? "Invigilator interface on /invigilator/ (admin token set)." : "Invigilator interface off: set CBT_ADMIN_TOKEN to use it.");
  };
  if (workers > 1 && cluster.isPrimary) {
    // The tables (and the demo school) are made once, before any worker opens the database.
    const engine = await openEngine(values.db);
    if (values.seed === "demo") await seedIfEmpty(engine, label);
    await engine.close();
    await runPrimary({ workers, port, host: values.host!, onListening: (actual) => banner(actual, ` with ${workers} worker processes`) });
    return;
  }

  const engine = await openEngine(values.db);
  if (values.seed === "demo" && cluster.isPrimary) await seedIfEmpty(engine, label);
  // On PostgreSQL the live channel always goes through the database, so further processes or
  // machines on the same database join in without any other setting.
  // Every process on one PostgreSQL database keeps exam time by the database's clock.
  const clock = engine instanceof PostgresEngine ? await SharedClock.start(engine) : systemClock;
  // Workers over one SQLite file share the live channel through the first process instead.
  const shareLive = engine.kind === "postgres" ? true : cluster.isWorker ? "workers" : false;
  const app = createApp({ db: engine, clock, adminToken, extraOrigins: values["cors-origin"], schoolKey, shareLive });
  if (cluster.isWorker) {
    serveHandedConnections(app.server);
  } else {
    app.server.listen(port, values.host, () => {
      const address = app.server.address();
      banner(typeof address === "object" && address ? address.port : port);
    });
  }

  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    void app.close().then(async () => {
      await engine.close();
      process.exit(0);
    });
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}


await main();
