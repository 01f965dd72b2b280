import type { Clock } from "../clock.js";
import type { Stores } from "../db/stores.js";
import type { QuestionIndex } from "../domain/exams/store.js";
import type { AuthService, Guard } from "../domain/auth/service.js";
import type { ExamService } from "../domain/exams/service.js";
import type { PracticeService } from "../domain/practice/service.js";
import type { ResultService } from "../domain/results/service.js";
import type { SessionService } from "../domain/sessions/service.js";
import type { StudentService } from "../domain/students/service.js";
import type { StudentRow } from "../domain/students/store.js";
import { unauthenticated } from "../errors.js";

/**
 * The server's services, built once. Each is a class given its stores and the services it
 * relies on; its methods take the student and one input.
 */
export interface Services {
  clock: Clock;
  stores: Stores;
  questionIndex: QuestionIndex;
  auth: AuthService;
  students: StudentService;
  exams: ExamService;
  practice: PracticeService;
  sessions: SessionService;
  results: ResultService;
}

export interface Context extends Services {
  /** The student the bearer token belongs to, or null. */
  student: StudentRow | null;
  /** Counts failed sign-ins and code redemptions of this request's account and address. */
  guard?: Guard;
}

export function requireStudent(ctx: Context): StudentRow {
  if (!ctx.student) throw unauthenticated("Your sign-in has expired or is not valid. Please sign in again.");
  return ctx.student;
}
