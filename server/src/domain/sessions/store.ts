import { stmt, type Db } from "../../db/database.js";
import { parseJson } from "../exams/settings.js";

export type SessionStatus = "NOT_STARTED" | "ACTIVE" | "PAUSED" | "SUBMITTED" | "FLAGGED";
export const OPEN_STATUSES: ReadonlySet<SessionStatus> = new Set(["NOT_STARTED", "ACTIVE", "PAUSED"]);
export const HANDED_IN_STATUSES: ReadonlySet<SessionStatus> = new Set(["SUBMITTED", "FLAGGED"]);

export interface SessionRow {
  id: string;
  student_id: string;
  exam_id: string;
  exam_type_id: string;
  attempt_number: number;
  status: SessionStatus;
  shuffle_seed: number;
  time_allowed_secs: number;
  extra_time_secs: number;
  time_used_secs: number;
  used_base_secs: number;
  responses_json: string;
  last_target_json: string | null;
  questions_answered: number;
  total_questions: number;
  violations: number;
  handed_in_by: string | null;
  student_handed_in: number;
  time_taken_secs: number | null;
  created_at: number;
  began_at: number | null;
  paused_at: number | null;
  paused_ms: number;
  submitted_at: number | null;
  updated_at: number;
}

export interface ResponseEntry {
  subjectId: string;
  sectionId: string;
  id: string;
  answer: string | null;
}

export interface Position {
  subject: number;
  section: number;
  question: number;
}

export interface OverrideRow {
  extra_time: number | null;
  attempt_limit: number | null;
  allow_access: number | null;
}

export function findSession(db: Db, id: string): SessionRow | undefined {
  return stmt(db, "SELECT * FROM exam_sessions WHERE id = ?").get(id) as SessionRow | undefined;
}

export function latestSession(db: Db, studentId: string, examTypeId: string): SessionRow | undefined {
  return stmt(
    db,
    `SELECT * FROM exam_sessions WHERE student_id = ? AND exam_type_id = ?
     ORDER BY attempt_number DESC, created_at DESC LIMIT 1`,
  ).get(studentId, examTypeId) as SessionRow | undefined;
}

export function findOverride(db: Db, studentId: string, examTypeId: string): OverrideRow | undefined {
  return stmt(
    db,
    "SELECT extra_time, attempt_limit, allow_access FROM session_overrides WHERE student_id = ? AND exam_type_id = ?",
  ).get(studentId, examTypeId) as OverrideRow | undefined;
}

export function responsesOf(session: SessionRow): ResponseEntry[] {
  return parseJson<ResponseEntry[]>(session.responses_json, []);
}

export function lastTargetOf(session: SessionRow): Position | null {
  return parseJson<Position | null>(session.last_target_json, null);
}

export interface SessionStats {
  total: number;
  notStarted: number;
  active: number;
  paused: number;
  submitted: number;
  flagged: number;
}

/** Sessions of a paper by status, for the invigilators' monitor. */
export function statsOfType(db: Db, examTypeId: string): SessionStats {
  const rows = stmt(
    db,
    "SELECT status, COUNT(*) AS n FROM exam_sessions WHERE exam_type_id = ? GROUP BY status",
  ).all(examTypeId) as { status: SessionStatus; n: number }[];
  const stats: SessionStats = { total: 0, notStarted: 0, active: 0, paused: 0, submitted: 0, flagged: 0 };
  for (const { status, n } of rows) {
    stats.total += n;
    if (status === "NOT_STARTED") stats.notStarted = n;
    else if (status === "ACTIVE") stats.active = n;
    else if (status === "PAUSED") stats.paused = n;
    else if (status === "SUBMITTED") stats.submitted = n;
    else if (status === "FLAGGED") stats.flagged = n;
  }
  return stats;
}
