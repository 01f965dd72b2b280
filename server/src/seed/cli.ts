import { existsSync } from "node:fs";
import { parseArgs } from "node:util";
import { openDatabase } from "../db/database.js";
import { seedDemo } from "./demo.js";

/** Creates a fresh database file holding the demo school: `npm --prefix server run seed -- --db <file>`. */
const { values } = parseArgs({ options: { db: { type: "string" } } });
if (!values.db) {
  console.error("Usage: npm --prefix server run seed -- --db <new file>");
  process.exit(2);
}
if (existsSync(values.db)) {
  console.error(`${values.db} already exists; the demo is seeded only into a new database.`);
  process.exit(1);
}
const db = openDatabase(values.db);
await seedDemo(db);
db.close();
console.log(`Created ${values.db} with the demo school.`);
