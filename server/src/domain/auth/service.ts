import { stmt, type Db } from "../../db/database.js";
import type { Clock } from "../../clock.js";
import { badInput, conflict, forbidden, notFound, unauthenticated } from "../../errors.js";
import { findExam, findExamType, papersOf } from "../exams/catalog.js";
import { createExternalCandidate, findStudent, findStudentByStudentId, type StudentRow } from "../students/service.js";
import { newToken, sha256, verifyPassword } from "./passwords.js";

/** A sign-in lasts a school day and a half: long enough for any paper, short enough to expire overnight. */
export const TOKEN_LIFETIME_MS = 36 * 60 * 60 * 1000;

const MAX_FIELD_LENGTH = 200;

export function issueToken(db: Db, clock: Clock, studentId: string): string {
  const token = newToken();
  const now = clock.now();
  stmt(db, "INSERT INTO auth_tokens (token_hash, student_id, created_at, expires_at) VALUES (?, ?, ?, ?)").run(
    sha256(token),
    studentId,
    now,
    now + TOKEN_LIFETIME_MS,
  );
  return token;
}

/** The student a bearer header belongs to, or null for a missing, unknown or expired token. */
export function studentForAuthorization(db: Db, clock: Clock, header: string | null): StudentRow | null {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header ?? "");
  if (!match) return null;
  const row = stmt(
    db,
    "SELECT s.* FROM auth_tokens t JOIN students s ON s.id = t.student_id WHERE t.token_hash = ? AND t.expires_at > ?",
  ).get(sha256(match[1]), clock.now()) as StudentRow | undefined;
  return row ?? null;
}

function requireText(value: string, what: string): string {
  const text = value.trim();
  if (!text) throw badInput(`Please enter your ${what}.`);
  if (text.length > MAX_FIELD_LENGTH) throw badInput(`The ${what} is too long.`);
  return text;
}

export async function studentLogin(
  db: Db,
  clock: Clock,
  studentId: string,
  password: string,
): Promise<{ token: string; student: StudentRow }> {
  const id = requireText(studentId, "student ID");
  if (password.length > 1024) throw badInput("The password is too long.");
  const student = findStudentByStudentId(db, id);
  // Always pay for one hash, so the answer time does not tell whether the ID exists.
  const ok = await verifyPassword(password, student?.is_external ? null : student?.password_hash);
  if (!student || !ok) throw unauthenticated("Incorrect student ID or password.");
  return { token: issueToken(db, clock, student.id), student };
}

export interface RedeemInput {
  code: string;
  firstName: string;
  lastName: string;
  isResuming?: boolean | null;
}

const sameName = (a: string, b: string) => a.trim().replace(/\s+/g, " ").toLowerCase() === b.trim().replace(/\s+/g, " ").toLowerCase();

/**
 * Redeems a one-time exam code. A first redemption creates the candidate; afterwards only a
 * resume with the same names gets back in, so a code passed on to someone else is useless.
 */
export function redeemExamCode(
  db: Db,
  clock: Clock,
  input: RedeemInput,
): { token: string; student: StudentRow; examTypeId: string } {
  const code = requireText(input.code, "exam code");
  const firstName = requireText(input.firstName, "first name");
  const lastName = requireText(input.lastName, "last name");
  return db.transaction(() => {
    const row = stmt(db, "SELECT * FROM exam_codes WHERE code_hash = ?").get(sha256(code.toUpperCase())) as
      | { code_hash: string; exam_type_id: string; student_id: string | null }
      | undefined;
    if (!row) throw notFound("Invalid exam code");
    const type = findExamType(db, row.exam_type_id);
    const exam = type && findExam(db, type.exam_id);
    if (!type || !exam || !exam.is_active) throw forbidden("This exam code is no longer valid.");
    if (papersOf(db, type.id).length === 0) throw forbidden("This exam code has no papers to sit yet.");

    if (input.isResuming) {
      if (!row.student_id) throw notFound("This exam code has not been used yet. Untick the resume box to start.");
      const student = findStudent(db, row.student_id)!;
      if (!sameName(student.first_name, firstName) || !sameName(student.last_name, lastName)) {
        throw forbidden("The name does not match the one this exam code was first used with.");
      }
      return { token: issueToken(db, clock, student.id), student, examTypeId: type.id };
    }
    if (row.student_id) {
      throw conflict("This exam code has already been used. Tick the resume box to continue your exam.");
    }
    const student = createExternalCandidate(db, clock, exam.school_id, firstName, lastName);
    stmt(db, "UPDATE exam_codes SET student_id = ?, redeemed_at = ? WHERE code_hash = ?").run(
      student.id,
      clock.now(),
      row.code_hash,
    );
    return { token: issueToken(db, clock, student.id), student, examTypeId: type.id };
  })();
}

/** The exam type an external candidate was registered for by their code, if any. */
export function candidateExamTypes(db: Db, studentId: string): string[] {
  return (stmt(db, "SELECT exam_type_id FROM exam_codes WHERE student_id = ?").all(studentId) as { exam_type_id: string }[]).map(
    (r) => r.exam_type_id,
  );
}
