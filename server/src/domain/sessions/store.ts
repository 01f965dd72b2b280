import { randomUUID } from "node:crypto";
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

export interface GradeRow {
  id: string;
  subject_paper_id: string;
  subject_id: string;
  subject_name: string;
  attempts: number;
  score: number;
  total_points: number;
  total_questions: number;
  percentage: number;
}

export interface NewGrade {
  paperId: string;
  subjectName: string;
  score: number;
  totalPoints: number;
  totalQuestions: number;
  percentage: number;
}

export interface NewSession {
  id: string;
  studentId: string;
  examId: string;
  examTypeId: string;
  attemptNumber: number;
  shuffleSeed: number;
  timeAllowedSecs: number;
  extraTimeSecs: number;
  totalQuestions: number;
  at: number;
}

export interface SavedAnswers {
  responsesJson: string;
  timeUsedSecs: number;
  questionsAnswered: number;
  totalQuestions: number | null;
  lastTargetJson: string | null;
  at: number;
}

export interface HandInRecord {
  status: SessionStatus;
  responsesJson: string;
  questionsAnswered: number;
  cause: string;
  studentHandedIn: boolean;
  timeUsedSecs: number;
  grades: NewGrade[];
  at: number;
}

/** Exam sessions with their violations, grades and teachers' marks: every statement on them is here. */
export class SessionStore {
  constructor(private readonly db: Db) {}

  find(id: string): SessionRow | undefined {
    return stmt(this.db, "SELECT * FROM exam_sessions WHERE id = ?").get(id) as SessionRow | undefined;
  }

  /** The student's last attempt at a paper. */
  latest(studentId: string, examTypeId: string): SessionRow | undefined {
    return stmt(
      this.db,
      `SELECT * FROM exam_sessions WHERE student_id = ? AND exam_type_id = ?
       ORDER BY attempt_number DESC, created_at DESC LIMIT 1`,
    ).get(studentId, examTypeId) as SessionRow | undefined;
  }

  /** Statuses of every attempt of the student at a paper. */
  statusesOf(studentId: string, examTypeId: string): SessionStatus[] {
    return (stmt(this.db, "SELECT status FROM exam_sessions WHERE student_id = ? AND exam_type_id = ?").all(studentId, examTypeId) as {
      status: SessionStatus;
    }[]).map((r) => r.status);
  }

  holdsAny(studentId: string, examTypeId: string): boolean {
    return stmt(this.db, "SELECT 1 FROM exam_sessions WHERE student_id = ? AND exam_type_id = ? LIMIT 1").get(studentId, examTypeId) !== undefined;
  }

  /** Open sessions that have begun: the ones the server's clock may have to hand in. */
  openBegun(): SessionRow[] {
    return stmt(this.db, "SELECT * FROM exam_sessions WHERE status IN ('ACTIVE', 'PAUSED') AND began_at IS NOT NULL").all() as SessionRow[];
  }

  listForType(examTypeId: string): SessionRow[] {
    return stmt(this.db, "SELECT * FROM exam_sessions WHERE exam_type_id = ? ORDER BY created_at").all(examTypeId) as SessionRow[];
  }

  /** Sessions the student handed in (or had handed in), newest first. */
  submittedOf(studentId: string): SessionRow[] {
    return stmt(
      this.db,
      `SELECT * FROM exam_sessions WHERE student_id = ? AND submitted_at IS NOT NULL
       ORDER BY submitted_at DESC, id`,
    ).all(studentId) as SessionRow[];
  }

  findOverride(studentId: string, examTypeId: string): OverrideRow | undefined {
    return stmt(
      this.db,
      "SELECT extra_time, attempt_limit, allow_access FROM session_overrides WHERE student_id = ? AND exam_type_id = ?",
    ).get(studentId, examTypeId) as OverrideRow | undefined;
  }

  insert(s: NewSession): void {
    stmt(
      this.db,
      `INSERT INTO exam_sessions (id, student_id, exam_id, exam_type_id, attempt_number, status, shuffle_seed,
         time_allowed_secs, extra_time_secs, total_questions, created_at, updated_at)
       VALUES (?, ?, ?, ?, ?, 'NOT_STARTED', ?, ?, ?, ?, ?, ?)`,
    ).run(s.id, s.studentId, s.examId, s.examTypeId, s.attemptNumber, s.shuffleSeed, s.timeAllowedSecs, s.extraTimeSecs,
      s.totalQuestions, s.at, s.at);
  }

  /** The client counts time afresh from the figures it receives now (a resume, a begin again). */
  rebaseTimeUsed(id: string): void {
    stmt(this.db, "UPDATE exam_sessions SET used_base_secs = time_used_secs WHERE id = ?").run(id);
  }

  markBegun(id: string, at: number): void {
    stmt(
      this.db,
      "UPDATE exam_sessions SET status = 'ACTIVE', began_at = ?, used_base_secs = time_used_secs, updated_at = ? WHERE id = ?",
    ).run(at, at, id);
  }

  saveAnswers(id: string, save: SavedAnswers): void {
    stmt(
      this.db,
      `UPDATE exam_sessions SET responses_json = ?, time_used_secs = ?, questions_answered = ?,
         total_questions = COALESCE(?, total_questions), last_target_json = COALESCE(?, last_target_json),
         updated_at = ?
       WHERE id = ?`,
    ).run(save.responsesJson, save.timeUsedSecs, save.questionsAnswered, save.totalQuestions, save.lastTargetJson, save.at, id);
  }

  /** Replaces the session's grades and records the hand-in; the first cause and instant are kept. */
  recordHandIn(session: SessionRow, h: HandInRecord): void {
    stmt(this.db, "DELETE FROM grades WHERE session_id = ?").run(session.id);
    for (const g of h.grades) {
      stmt(
        this.db,
        `INSERT INTO grades (id, session_id, student_id, subject_paper_id, subject_name, attempts, score, total_points,
           total_questions, percentage, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      ).run(randomUUID(), session.id, session.student_id, g.paperId, g.subjectName, session.attempt_number, g.score,
        g.totalPoints, g.totalQuestions, g.percentage, h.at);
    }
    stmt(
      this.db,
      `UPDATE exam_sessions SET status = ?, responses_json = ?, questions_answered = ?, handed_in_by = COALESCE(handed_in_by, ?),
         student_handed_in = ?, time_used_secs = ?, time_taken_secs = ?, submitted_at = COALESCE(submitted_at, ?), updated_at = ?
       WHERE id = ?`,
    ).run(h.status, h.responsesJson, h.questionsAnswered, h.cause, h.studentHandedIn ? 1 : 0, h.timeUsedSecs, h.timeUsedSecs,
      h.at, h.at, session.id);
  }

  addViolation(id: string, type: string, at: number): void {
    stmt(this.db, "INSERT INTO violations (session_id, type, created_at) VALUES (?, ?, ?)").run(id, type, at);
    stmt(this.db, "UPDATE exam_sessions SET violations = violations + 1, updated_at = ? WHERE id = ?").run(at, id);
  }

  pause(id: string, at: number): void {
    stmt(this.db, "UPDATE exam_sessions SET status = 'PAUSED', paused_at = ?, updated_at = ? WHERE id = ?").run(at, at, id);
  }

  /** Back to ACTIVE, adding the time since the pause to the paused total. */
  resume(id: string, at: number): void {
    stmt(
      this.db,
      "UPDATE exam_sessions SET status = 'ACTIVE', paused_ms = paused_ms + MAX(0, ? - COALESCE(paused_at, ?)), paused_at = NULL, updated_at = ? WHERE id = ?",
    ).run(at, at, at, id);
  }

  addExtraTime(id: string, seconds: number, at: number): void {
    stmt(this.db, "UPDATE exam_sessions SET extra_time_secs = extra_time_secs + ?, updated_at = ? WHERE id = ?").run(seconds, at, id);
  }

  /** A teacher's marks of written answers, by question. */
  marksOf(sessionId: string): Map<string, { score: number; feedback: string | null }> {
    const rows = stmt(this.db, "SELECT question_id, score, feedback FROM marks WHERE session_id = ?").all(sessionId) as {
      question_id: string;
      score: number;
      feedback: string | null;
    }[];
    return new Map(rows.map((r) => [r.question_id, { score: r.score, feedback: r.feedback }] as const));
  }

  gradesOf(sessionId: string): GradeRow[] {
    return stmt(
      this.db,
      `SELECT g.*, p.subject_id FROM grades g JOIN subject_papers p ON p.id = g.subject_paper_id
       WHERE g.session_id = ? ORDER BY p.position, p.id`,
    ).all(sessionId) as GradeRow[];
  }

  /** Grades already approved on the paper of a section go back to a teacher. */
  reopenApprovedGrades(sectionId: string): void {
    stmt(
      this.db,
      `UPDATE grades SET review_status = 'IN_REVIEW' WHERE review_status = 'APPROVED'
       AND subject_paper_id = (SELECT subject_paper_id FROM sections WHERE id = ?)`,
    ).run(sectionId);
  }

  /** Sessions of a paper by status, for the invigilators' monitor. */
  statsOfType(examTypeId: string): SessionStats {
    const rows = stmt(
      this.db,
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
}
