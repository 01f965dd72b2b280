import type { Db } from "../db/database.js";
import type { Clock } from "../clock.js";
import type { QuestionIndex } from "../domain/exams/catalog.js";
import type { SessionService } from "../domain/sessions/service.js";
import type { ResultService } from "../domain/results/service.js";
import type { StudentRow } from "../domain/students/service.js";
import { unauthenticated } from "../errors.js";
import type { Guard } from "../domain/auth/service.js";

export interface Services {
  db: Db;
  clock: Clock;
  questionIndex: QuestionIndex;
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
