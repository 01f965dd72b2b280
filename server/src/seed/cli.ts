import { existsSync, mkdirSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { parseArgs } from "node:util";
import { openDatabase } from "../db/database.js";
import { seedDemo } from "./demo.js";

/** Creates a fresh database file holding the demo school: `npm --prefix server run seed -- --db <file>`. */
const { values } = parseArgs({ options: { db: { type: "string" } } });
if (!values.db) {
  console.error("Usage: npm --prefix server run seed -- --db <new file>");
  process.exit(2);
}
const file = resolve(process.env.INIT_CWD ?? process.cwd(), values.db);
if (existsSync(file)) {
  console.error(`${file} already exists; the demo is seeded only into a new database.`);
  process.exit(1);
}
mkdirSync(dirname(file), { recursive: true });
const db = openDatabase(file);
await seedDemo(db);
db.close();
console.log(`Created ${file} with the demo school.`);
