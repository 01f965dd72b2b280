import { AsyncLocalStorage } from "node:async_hooks";
import type Database from "better-sqlite3";
import { stmt } from "./database.js";

export type Param = string | number | null;

/**
 * Statements with `?` placeholders, the same text on every engine. Values are always bound,
 * never spliced.
 */
export interface Sql {
  get<T>(text: string, params?: Param[]): Promise<T | undefined>;
  all<T>(text: string, params?: Param[]): Promise<T[]>;
  run(text: string, params?: Param[]): Promise<void>;
  /**
   * " FOR UPDATE" where the engine locks rows (PostgreSQL), "" where a transaction holds the
   * whole database already (SQLite). Appended to the read that starts a read-check-write.
   */
  readonly forUpdate: string;
}

/** A database the stores run on: statements, transactions, and the end of its connections. */
export interface Engine extends Sql {
  readonly kind: "sqlite" | "postgres";
  /**
   * Runs `work` as one transaction: every statement it sends through `tx` is kept, or none when
   * it throws. Statements sent outside `tx` meanwhile never see its half-done state.
   */
  transaction<T>(work: (tx: Sql) => Promise<T>): Promise<T>;
  close(): Promise<void>;
}

/**
 * SQLite through better-sqlite3: one connection, statements run synchronously. A transaction
 * may wait on other work between its statements, so the connection is held by one transaction
 * at a time and every other statement waits until it has ended.
 */
export class SqliteEngine implements Engine {
  readonly kind = "sqlite";
  readonly forUpdate = "";
  private queue: Promise<unknown> = Promise.resolve();
  private open = 0;
  /** Set while a transaction's work runs: its statements are the transaction's, and never wait. */
  private readonly inside = new AsyncLocalStorage<true>();
  private readonly direct: Sql;

  constructor(readonly db: Database.Database) {
    this.direct = {
      forUpdate: "",
      get: async <T>(text: string, params: Param[] = []) => stmt(db, text).get(...params) as T | undefined,
      all: async <T>(text: string, params: Param[] = []) => stmt(db, text).all(...params) as T[],
      run: async (text: string, params: Param[] = []) => {
        stmt(db, text).run(...params);
      },
    };
  }

  private async idle(): Promise<void> {
    while (this.open > 0) await this.queue.catch(() => {});
  }

  async get<T>(text: string, params: Param[] = []): Promise<T | undefined> {
    if (this.open > 0 && !this.inside.getStore()) await this.idle();
    return stmt(this.db, text).get(...params) as T | undefined;
  }

  async all<T>(text: string, params: Param[] = []): Promise<T[]> {
    if (this.open > 0 && !this.inside.getStore()) await this.idle();
    return stmt(this.db, text).all(...params) as T[];
  }

  async run(text: string, params: Param[] = []): Promise<void> {
    if (this.open > 0 && !this.inside.getStore()) await this.idle();
    stmt(this.db, text).run(...params);
  }

  transaction<T>(work: (tx: Sql) => Promise<T>): Promise<T> {
    // Asked for again inside a transaction's work: the work joins the transaction it is in.
    if (this.inside.getStore()) return work(this.direct);
    this.open += 1;
    const turn = this.queue.catch(() => {}).then(async () => {
      this.db.exec("BEGIN IMMEDIATE");
      try {
        const result = await this.inside.run(true, () => work(this.direct));
        this.db.exec("COMMIT");
        return result;
      } catch (error) {
        if (this.db.inTransaction) this.db.exec("ROLLBACK");
        throw error;
      }
    });
    const done = () => {
      this.open -= 1;
    };
    this.queue = turn.then(done, done);
    return turn;
  }

  async close(): Promise<void> {
    await this.idle();
    this.db.close();
  }
}
