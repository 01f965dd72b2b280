import { stmt, type Db } from "../../db/database.js";
import type { StudentRow } from "../students/store.js";

export interface ExamCodeRow {
  code_hash: string;
  exam_type_id: string;
  student_id: string | null;
}

/** Sign-in tokens and exam codes, both kept only as hashes. */
export class AuthStore {
  constructor(private readonly db: Db) {}

  insertToken(tokenHash: string, studentId: string, createdAt: number, expiresAt: number): void {
    stmt(this.db, "INSERT INTO auth_tokens (token_hash, student_id, created_at, expires_at) VALUES (?, ?, ?, ?)").run(
      tokenHash,
      studentId,
      createdAt,
      expiresAt,
    );
  }

  /** The student of an unexpired token. */
  studentOfToken(tokenHash: string, now: number): StudentRow | undefined {
    return stmt(
      this.db,
      "SELECT s.* FROM auth_tokens t JOIN students s ON s.id = t.student_id WHERE t.token_hash = ? AND t.expires_at > ?",
    ).get(tokenHash, now) as StudentRow | undefined;
  }

  /** Deletes every token of `studentId`; gives how many there were. */
  deleteTokensOf(studentId: string): number {
    return stmt(this.db, "DELETE FROM auth_tokens WHERE student_id = ?").run(studentId).changes;
  }

  findCode(codeHash: string): ExamCodeRow | undefined {
    return stmt(this.db, "SELECT * FROM exam_codes WHERE code_hash = ?").get(codeHash) as ExamCodeRow | undefined;
  }

  redeemCode(codeHash: string, studentId: string, at: number): void {
    stmt(this.db, "UPDATE exam_codes SET student_id = ?, redeemed_at = ? WHERE code_hash = ?").run(studentId, at, codeHash);
  }

  /** The exam types an external candidate was registered for by their code. */
  candidateExamTypes(studentId: string): string[] {
    return (stmt(this.db, "SELECT exam_type_id FROM exam_codes WHERE student_id = ?").all(studentId) as { exam_type_id: string }[]).map(
      (r) => r.exam_type_id,
    );
  }
}
