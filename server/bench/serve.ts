/**
 * The benchmark's server process: the real app over a given database, with its guards (the
 * throttles of sign-in and code redemption, and the server's own clock of sessions) on or off,
 * so that one run can show what they cost. Not for exams: `main.ts` always runs with them on.
 *   tsx bench/serve.ts --port <port> --db <file> --guards on|off --admin-token <token>
 */
import { parseArgs } from "node:util";
import { openDatabase } from "../src/db/database.js";
import { createApp } from "../src/app.js";

const { values } = parseArgs({
  options: { port: { type: "string" }, db: { type: "string" }, guards: { type: "string", default: "on" }, "admin-token": { type: "string" } },
});
const db = openDatabase(values.db!);
const app = createApp({ db, guards: values.guards !== "off", adminToken: values["admin-token"] });
app.server.listen(Number(values.port), "127.0.0.1", () => console.log(`Exam server on http://127.0.0.1:${values.port} (guards ${values.guards})`));
process.on("SIGTERM", () => void app.close().then(() => process.exit(0)));
