import type { Clock } from "../../clock.js";
import { GraphQLError } from "graphql";
import type { StoreSet, Stores } from "../../db/stores.js";
import { badInput, conflict, forbidden, notFound, unauthenticated } from "../../errors.js";
import type { StudentService } from "../students/service.js";
import type { StudentRow } from "../students/store.js";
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
  await guard.account.check([accountKey]);
  await guard.source.check([sourceKey]);
  try {
    const result = await attempt();
    await guard.account.succeed(accountKey);
    return result;
  } catch (error) {
    // Only a wrong guess counts; a form left empty or a closed exam is not one.
    if (error instanceof GraphQLError && GUESS_CODES.has(String(error.extensions.code))) {
      await guard.account.fail([accountKey]);
      await guard.source.fail([sourceKey]);
    }
    throw error;
  }
}

const GUESS_CODES = new Set(["UNAUTHENTICATED", "NOT_FOUND", "CONFLICT"]);

/** A sign-in lasts a school day and a half: long enough for any paper, short enough to expire overnight. */
export const TOKEN_LIFETIME_MS = 36 * 60 * 60 * 1000;

const MAX_FIELD_LENGTH = 200;

function requireText(value: string, what: string): string {
  const text = value.trim();
  if (!text) throw badInput(`Please enter your ${what}.`);
  if (text.length > MAX_FIELD_LENGTH) throw badInput(`The ${what} is too long.`);
  return text;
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


/** Sign-in with a student ID and password, exam-code redemption, and the tokens both hand out. */
export class AuthService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    private readonly students: StudentService,
  ) {}

  async issueToken(studentId: string, db: StoreSet = this.stores): Promise<string> {
    const token = newToken();
    const now = this.clock.now();
    await db.auth.insertToken(sha256(token), studentId, now, now + TOKEN_LIFETIME_MS);
    return token;
  }

  /** The student a bearer header belongs to, or null for a missing, unknown or expired token. */
  async studentForAuthorization(header: string | null): Promise<StudentRow | null> {
    const match = /^Bearer\s+(\S+)\s*$/i.exec(header ?? "");
    if (!match) return null;
    return (await this.stores.auth.studentOfToken(sha256(match[1]), this.clock.now())) ?? null;
  }

  async studentLogin(input: { studentId: string; password: string }, guard?: Guard): Promise<{ token: string; student: StudentRow }> {
    const id = requireText(input.studentId, "student ID");
    if (input.password.length > 1024) throw badInput("The password is too long.");
    return guarded(guard, `student:${id.toLowerCase()}`, async () => {
      const student = await this.stores.students.findByStudentId(id);
      // Always pay for one hash, so the answer time does not tell whether the ID exists.
      const ok = await verifyPassword(input.password, student?.is_external ? null : student?.password_hash);
      if (!student || !ok) throw unauthenticated("Incorrect student ID or password.");
      return { token: await this.issueToken(student.id), student };
    });
  }

  /**
   * Redeems a one-time exam code. A first redemption creates the candidate; afterwards only a
   * resume with the same names gets back in, so a code passed on to someone else is useless.
   */
  redeemExamCode(input: RedeemInput, guard?: Guard): Promise<{ token: string; student: StudentRow; examTypeId: string }> {
    const code = requireText(input.code, "exam code");
    const firstName = requireText(input.firstName, "first name");
    const lastName = requireText(input.lastName, "last name");
    const hash = sha256(code.toUpperCase());
    return guarded(guard, `code:${hash}`, () => this.stores.transaction(async (tx) => {
      const { auth, catalog, students } = tx;
      // Read under a row lock: two redemptions of one code at once cannot both create a candidate.
      const row = await auth.findCode(hash);
      if (input.isResuming && !row?.student_id) throw notFound(NO_SUCH_RESUME);
      if (!row) throw notFound("Invalid exam code");
      const type = await catalog.findExamType(row.exam_type_id);
      const exam = type && (await catalog.findExam(type.exam_id));
      if (!type || !exam || !exam.is_active) throw forbidden("This exam code is no longer valid.");
      if ((await catalog.papersOf(type.id)).length === 0) throw forbidden("This exam code has no papers to sit yet.");

      if (input.isResuming) {
        const student = (await students.find(row.student_id!))!;
        if (!sameName(student.first_name, firstName) || !sameName(student.last_name, lastName)) throw notFound(NO_SUCH_RESUME);
        return { token: await this.issueToken(student.id, tx), student, examTypeId: type.id };
      }
      if (row.student_id) {
        throw conflict("This exam code has already been used. Tick the resume box to continue your exam.");
      }
      const student = await this.students.createExternalCandidate(tx, exam.school_id, firstName, lastName);
      await auth.redeemCode(row.code_hash, student.id, this.clock.now());
      return { token: await this.issueToken(student.id, tx), student, examTypeId: type.id };
    }));
  }
}
