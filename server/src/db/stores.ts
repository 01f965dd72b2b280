import type { Engine, Sql } from "./sql.js";
import { AuthStore } from "../domain/auth/store.js";
import { CatalogStore } from "../domain/exams/store.js";
import { SessionStore } from "../domain/sessions/store.js";
import { StudentStore } from "../domain/students/store.js";

/** Every statement the server runs, one store per area, over one connection or transaction. */
export interface StoreSet {
  auth: AuthStore;
  catalog: CatalogStore;
  sessions: SessionStore;
  students: StudentStore;
}

/**
 * The stores over the server's database. Services reach the database only through these, and
 * group the statements that must stand or fall together with `transaction`, whose work is handed
 * the stores of that transaction: everything it does goes through them.
 */
export interface Stores extends StoreSet {
  readonly engine: Engine;
  /** Runs `work` as one transaction: all of its statements are kept, or none when it throws. */
  transaction<T>(work: (tx: StoreSet) => Promise<T>): Promise<T>;
}

function storesOver(sql: Sql): StoreSet {
  return { auth: new AuthStore(sql), catalog: new CatalogStore(sql), sessions: new SessionStore(sql), students: new StudentStore(sql) };
}

export function openStores(engine: Engine): Stores {
  return {
    ...storesOver(engine),
    engine,
    transaction: (work) => engine.transaction((sql) => work(storesOver(sql))),
  };
}
