import { stmt, type Db } from "../../db/database.js";
import type { Clock } from "../../clock.js";
import { GraphQLError } from "graphql";
import { badInput, conflict, forbidden, notFound, unauthenticated } from "../../errors.js";
import { findExam, findExamType, papersOf } from "../exams/catalog.js";
import { createExternalCandidate, findStudent, findStudentByStudentId, type StudentRow } from "../students/service.js";
import { newToken, sha256, verifyPassword } from "./passwords.js";
import type { Throttle } from "./throttle.js";

/**
 * Failed tries counted against the account (a student ID, an exam code) and against the address
 * they came from. Without one (measuring, tools) nothing is counted.
 */
export interface Guard {
  account: Throttle;
  source: Throttle;
  /** The address the request came from. */
  address: string;
}

async function guarded<T>(guard: Guard | undefined, accountKey: string, attempt: () => T | Promise<T>): Promise<T> {
  if (!guard) return attempt();
  const sourceKey = `source:${guard.address}`;
  guard.account.check([accountKey]);
  guard.source.check([sourceKey]);
  try {
    const result = await attempt();
    guard.account.succeed(accountKey);
    return result;
  } catch (error) {
    // Only a wrong guess counts; a form left empty or a closed exam is not one.
    if (error instanceof GraphQLError && GUESS_CODES.has(String(error.extensions.code))) {
      guard.account.fail([accountKey]);
      guard.source.fail([sourceKey]);
    }
    throw error;
  }
}

const GUESS_CODES = new Set(["UNAUTHENTICATED", "NOT_FOUND", "CONFLICT"]);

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
  guard?: Guard,
): Promise<{ token: string; student: StudentRow }> {
  const id = requireText(studentId, "student ID");
  if (password.length > 1024) throw badInput("The password is too long.");
  return guarded(guard, `student:${id.toLowerCase()}`, async () => {
    const student = findStudentByStudentId(db, id);
    // Always pay for one hash, so the answer time does not tell whether the ID exists.
    const ok = await verifyPassword(password, student?.is_external ? null : student?.password_hash);
    if (!student || !ok) throw unauthenticated("Incorrect student ID or password.");
    return { token: issueToken(db, clock, student.id), student };
  });
}

export interface RedeemInput {
  code: string;
  firstName: string;
  lastName: string;
  isResuming?: boolean | null;
}

const sameName = (a: string, b: string) => a.trim().replace(/\s+/g, " ").toLowerCase() === b.trim().replace(/\s+/g, " ").toLowerCase();

/**
 * The one answer of a resume that finds nothing: an unknown code, a code not used yet and a used
 * code with another name must read alike, or a resume would tell valid codes without spending them.
 */
export const NO_SUCH_RESUME =
  "This exam code and name do not match an exam already started. Check both, or untick the resume box to start.";

/**
 * Redeems a one-time exam code. A first redemption creates the candidate; afterwards only a
 * resume with the same names gets back in, so a code passed on to someone else is useless.
 */
export function redeemExamCode(
  db: Db,
  clock: Clock,
  input: RedeemInput,
  guard?: Guard,
): Promise<{ token: string; student: StudentRow; examTypeId: string }> {
  const code = requireText(input.code, "exam code");
  const firstName = requireText(input.firstName, "first name");
  const lastName = requireText(input.lastName, "last name");
  const hash = sha256(code.toUpperCase());
  return guarded(guard, `code:${hash}`, () => db.transaction(() => {
    const row = stmt(db, "SELECT * FROM exam_codes WHERE code_hash = ?").get(hash) as
      | { code_hash: string; exam_type_id: string; student_id: string | null }
      | undefined;
    if (input.isResuming && !row?.student_id) throw notFound(NO_SUCH_RESUME);
    if (!row) throw notFound("Invalid exam code");
    const type = findExamType(db, row.exam_type_id);
    const exam = type && findExam(db, type.exam_id);
    if (!type || !exam || !exam.is_active) throw forbidden("This exam code is no longer valid.");
    if (papersOf(db, type.id).length === 0) throw forbidden("This exam code has no papers to sit yet.");

    if (input.isResuming) {
      const student = findStudent(db, row.student_id!)!;
      if (!sameName(student.first_name, firstName) || !sameName(student.last_name, lastName)) throw notFound(NO_SUCH_RESUME);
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
  })());
}

/** The exam type an external candidate was registered for by their code, if any. */
export function candidateExamTypes(db: Db, studentId: string): string[] {
  return (stmt(db, "SELECT exam_type_id FROM exam_codes WHERE student_id = ?").all(studentId) as { exam_type_id: string }[]).map(
    (r) => r.exam_type_id,
  );
}
