import type { Clock } from "./clock.js";
import type { Stores } from "./db/stores.js";
import { AuthService } from "./domain/auth/service.js";
import { ExamService } from "./domain/exams/service.js";
import { QuestionIndex } from "./domain/exams/store.js";
import { PracticeService } from "./domain/practice/service.js";
import { ResultService } from "./domain/results/service.js";
import { DEFAULT_SESSION_POLICY, SessionService, type ChangeKind, type SessionPolicy } from "./domain/sessions/service.js";
import type { SessionRow } from "./domain/sessions/store.js";
import { StudentService } from "./domain/students/service.js";
import type { Services } from "./graphql/context.js";

/** Builds every service over `stores`; `onChange` hears of every committed change of a session. */
export function createServices(
  stores: Stores,
  clock: Clock,
  options: { policy?: SessionPolicy; onChange?: (session: SessionRow, kind: ChangeKind) => void } = {},
): Services {
  const questionIndex = new QuestionIndex(stores.catalog);
  const sessions = new SessionService(stores, clock, questionIndex, options.onChange, options.policy ?? DEFAULT_SESSION_POLICY);
  const students = new StudentService(stores, clock);
  return {
    clock,
    stores,
    questionIndex,
    auth: new AuthService(stores, clock, students),
    students,
    exams: new ExamService(stores, clock, questionIndex, sessions),
    practice: new PracticeService(stores, clock, students),
    sessions,
    results: new ResultService(stores, clock, sessions),
  };
}
