/**
 * The benchmark's server process: the real app over a given database (a SQLite file or a
 * PostgreSQL URL), with its guards (the throttles of sign-in and code redemption, and the
 * server's own clock of sessions) on or off, so that one run can show what they cost. On
 * PostgreSQL the live channel is shared with the other processes on the database, as `main.ts`
 * runs it. Not for exams: `main.ts` always runs with the guards on.
 *   tsx bench/serve.ts --port <port> --db <file | postgres://…> --guards on|off --admin-token <token>
 */
import { parseArgs } from "node:util";
import { openDatabase } from "../src/db/database.js";
import { PostgresEngine } from "../src/db/postgres.js";
import { SqliteEngine, type Engine } from "../src/db/sql.js";
import { createApp } from "../src/app.js";
import { SharedClock, systemClock } from "../src/clock.js";

const { values } = parseArgs({
  options: { port: { type: "string" }, db: { type: "string" }, guards: { type: "string", default: "on" }, "admin-token": { type: "string" } },
});
const engine: Engine = values.db!.startsWith("postgres")
  ? await PostgresEngine.open(values.db!, { maxConnections: 20 })
  : new SqliteEngine(openDatabase(values.db!));
const clock = engine instanceof PostgresEngine ? await SharedClock.start(engine) : systemClock;
const app = createApp({ db: engine, clock, guards: values.guards !== "off", adminToken: values["admin-token"], shareLive: engine.kind === "postgres" });
app.server.listen(Number(values.port), "127.0.0.1", () => console.log(`Exam server on http://127.0.0.1:${values.port} (guards ${values.guards})`));
process.on("SIGTERM", () => void app.close().then(() => engine.close()).then(() => process.exit(0)));
