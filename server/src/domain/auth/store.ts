import type { Sql } from "../../db/sql.js";
import type { StudentRow } from "../students/store.js";

export interface ExamCodeRow {
  code_hash: string;
  exam_type_id: string;
  student_id: string | null;
}

/** Sign-in tokens and exam codes, both kept only as hashes. */
export class AuthStore {
  constructor(private readonly sql: Sql) {}

  async insertToken(tokenHash: string, studentId: string, createdAt: number, expiresAt: number): Promise<void> {
    await this.sql.run("INSERT INTO auth_tokens (token_hash, student_id, created_at, expires_at) VALUES (?, ?, ?, ?)", [
      tokenHash,
      studentId,
      createdAt,
      expiresAt,
    ]);
  }

  /** The student of an unexpired token. */
  async studentOfToken(tokenHash: string, now: number): Promise<StudentRow | undefined> {
    return this.sql.get<StudentRow>("SELECT s.* FROM auth_tokens t JOIN students s ON s.id = t.student_id WHERE t.token_hash = ? AND t.expires_at > ?", [tokenHash, now]);
  }

  /** Deletes every token of `studentId`; gives how many there were. */
  async deleteTokensOf(studentId: string): Promise<number> {
    return (await this.sql.all("DELETE FROM auth_tokens WHERE student_id = ? RETURNING token_hash", [studentId])).length;
  }

  async findCode(codeHash: string): Promise<ExamCodeRow | undefined> {
    return this.sql.get<ExamCodeRow>(`SELECT * FROM exam_codes WHERE code_hash = ?${this.sql.forUpdate}`, [codeHash]);
  }

  async redeemCode(codeHash: string, studentId: string, at: number): Promise<void> {
    await this.sql.run("UPDATE exam_codes SET student_id = ?, redeemed_at = ? WHERE code_hash = ?", [studentId, at, codeHash]);
  }

  async throttleEntries(keys: string[]): Promise<{ key: string; not_before: number }[]> {
    if (keys.length === 0) return [];
    return this.sql.all(`SELECT key, not_before FROM throttle_entries WHERE key IN (${keys.map(() => "?").join(", ")})`, keys);
  }

  /** Counts one failure of `key`, afresh when its last failure is older than `forgetAfterMs` and no wait holds; returns the count. */
  async countThrottleFailure(key: string, now: number, forgetAfterMs: number): Promise<number> {
    const row = await this.sql.get<{ failures: number }>(
      `INSERT INTO throttle_entries (key, failures, not_before, last_failure) VALUES (?, 1, 0, ?)
       ON CONFLICT (key) DO UPDATE SET
         failures = CASE WHEN throttle_entries.last_failure < ? AND throttle_entries.not_before <= ? THEN 1
                         ELSE throttle_entries.failures + 1 END,
         last_failure = excluded.last_failure
       RETURNING failures`,
      [key, now, now - forgetAfterMs, now],
    );
    return row!.failures;
  }

  async holdThrottleKey(key: string, until: number): Promise<void> {
    await this.sql.run("UPDATE throttle_entries SET not_before = ? WHERE key = ?", [until, key]);
  }

  async dropThrottleKey(key: string): Promise<void> {
    await this.sql.run("DELETE FROM throttle_entries WHERE key = ?", [key]);
  }

  /** Forgets keys whose last failure is older than `before` and that hold no wait, then the least recent beyond `maxKeys`. */
  async forgetThrottleKeys(before: number, now: number, maxKeys: number): Promise<void> {
    await this.sql.run("DELETE FROM throttle_entries WHERE last_failure < ? AND not_before <= ?", [before, now]);
    const { n } = (await this.sql.get<{ n: number }>("SELECT COUNT(*) AS n FROM throttle_entries"))!;
    if (n > maxKeys) {
      await this.sql.run(
        "DELETE FROM throttle_entries WHERE key IN (SELECT key FROM throttle_entries ORDER BY last_failure LIMIT ?)",
        [n - maxKeys],
      );
    }
  }

  /** The exam types an external candidate was registered for by their code. */
  async candidateExamTypes(studentId: string): Promise<string[]> {
    return (await this.sql.all<{ exam_type_id: string }>("SELECT exam_type_id FROM exam_codes WHERE student_id = ?", [studentId])).map(
      (r) => r.exam_type_id,
    );
  }
}
