import type { Db } from "./database.js";
import { AuthStore } from "../domain/auth/store.js";
import { CatalogStore } from "../domain/exams/store.js";
import { SessionStore } from "../domain/sessions/store.js";
import { StudentStore } from "../domain/students/store.js";

/**
 * Every statement the server runs, one store per area. Services reach the database only through
 * these, and group the statements that must stand or fall together with `transaction`.
 */
export interface Stores {
  auth: AuthStore;
  catalog: CatalogStore;
  sessions: SessionStore;
  students: StudentStore;
  /** Runs `work` as one transaction: all of its statements are kept, or none when it throws. */
  transaction<T>(work: () => T): T;
}

export function openStores(db: Db): Stores {
  return {
    auth: new AuthStore(db),
    catalog: new CatalogStore(db),
    sessions: new SessionStore(db),
    students: new StudentStore(db),
    transaction: (work) => db.transaction(work)(),
  };
}
