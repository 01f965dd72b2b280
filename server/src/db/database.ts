import Database from "better-sqlite3";
import { readFileSync } from "node:fs";

export type Db = Database.Database;

const SCHEMA_SQL = readFileSync(new URL("./schema.sql", import.meta.url), "utf8");

/** Opens (creating when missing) the server's SQLite file and brings its tables up to date. */
export function openDatabase(file: string): Db {
  const db = new Database(file);
  // WAL lets the invigilator tool and reports read while students save; NORMAL keeps each
  // commit durable against a process crash, which is the failure that matters here.
  db.pragma("journal_mode = WAL");
  db.pragma("synchronous = NORMAL");
  db.pragma("foreign_keys = ON");
  db.pragma("busy_timeout = 5000");
  db.exec(SCHEMA_SQL);
  addMissingColumns(db);
  return db;
}

const statementCache = new WeakMap<Db, Map<string, Database.Statement>>();

/** A prepared statement for `sql`, prepared once per database. Values are always bound, never spliced. */
export function stmt(db: Db, sql: string): Database.Statement {
  let cache = statementCache.get(db);
  if (!cache) {
    cache = new Map();
    statementCache.set(db, cache);
  }
  let prepared = cache.get(sql);
  if (!prepared) {
    prepared = db.prepare(sql);
    cache.set(sql, prepared);
  }
  return prepared;
}

/** Columns added after the first release, for files created before them. */
const ADDED_COLUMNS: [table: string, column: string, definition: string][] = [
  ["exam_sessions", "paused_at", "INTEGER"],
  ["exam_sessions", "paused_ms", "INTEGER NOT NULL DEFAULT 0"],
];

function addMissingColumns(db: Db): void {
  for (const [table, column, definition] of ADDED_COLUMNS) {
    const columns = db.prepare(`PRAGMA table_info(${table})`).all() as { name: string }[];
    if (!columns.some((c) => c.name === column)) db.exec(`ALTER TABLE ${table} ADD COLUMN ${column} ${definition}`);
  }
}
