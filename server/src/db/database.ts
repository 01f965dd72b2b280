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
