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

  /** The exam types an external candidate was registered for by their code. */
  async candidateExamTypes(studentId: string): Promise<string[]> {
    return (await this.sql.all<{ exam_type_id: string }>("SELECT exam_type_id FROM exam_codes WHERE student_id = ?", [studentId])).map(
      (r) => r.exam_type_id,
    );
  }
}
