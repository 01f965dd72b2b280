import { randomUUID } from "node:crypto";
import type { Sql } from "../../db/sql.js";
import { parseJson } from "../exams/settings.js";

export type SessionStatus = "NOT_STARTED" | "ACTIVE" | "PAUSED" | "SUBMITTED" | "FLAGGED";
export const OPEN_STATUSES: ReadonlySet<SessionStatus> = new Set(["NOT_STARTED", "ACTIVE", "PAUSED"]);
export const HANDED_IN_STATUSES: ReadonlySet<SessionStatus> = new Set(["SUBMITTED", "FLAGGED"]);
/** Seconds a save may take on its way, beyond those the server's clock has seen pass. */
const SAVE_TRAVEL_SECS = 10;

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

/** A session read under its lock, with its paper's closing time. */
export interface LockedSessionRow extends SessionRow {
  type_closes_at: number | null;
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
  /**
   * Seconds the client's clock has run since the session was last begun or resumed (its
   * `used_base_secs`), or null when the save does not say: such a save keeps the stored time.
   */
  timeUsedSecs: number | null;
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
  constructor(private readonly sql: Sql) {}

  async find(id: string): Promise<SessionRow | undefined> {
    return this.sql.get<SessionRow>("SELECT * FROM exam_sessions WHERE id = ?", [id]);
  }

  /**
   * The session, read inside a transaction that is about to change it: where the engine locks
   * rows, a second node changing the same session waits until this transaction has ended.
   */
  async lock(id: string): Promise<LockedSessionRow | undefined> {
    return this.withClosingTime(id, this.sql.forUpdate);
  }

  /** The session with its paper's closing time, read as it stands, without a lock. */
  async findWithClosingTime(id: string): Promise<LockedSessionRow | undefined> {
    return this.withClosingTime(id, "");
  }

  private async withClosingTime(id: string, forUpdate: string): Promise<LockedSessionRow | undefined> {
    // The paper's closing time comes along (unlocked): the server's clock needs it at every save.
    return this.sql.get<LockedSessionRow>(
      `SELECT *, (SELECT closes_at FROM exam_types WHERE exam_types.id = exam_sessions.exam_type_id) AS type_closes_at
         FROM exam_sessions WHERE id = ?${forUpdate}`,
      [id],
    );
  }

  /** The student's last attempt at a paper. */
  async latest(studentId: string, examTypeId: string): Promise<SessionRow | undefined> {
    return this.sql.get<SessionRow>(`SELECT * FROM exam_sessions WHERE student_id = ? AND exam_type_id = ?
       ORDER BY attempt_number DESC, created_at DESC LIMIT 1`, [studentId, examTypeId]);
  }

  /** Statuses of every attempt of the student at a paper. */
  async statusesOf(studentId: string, examTypeId: string): Promise<SessionStatus[]> {
    const rows = await this.sql.all<{ status: SessionStatus }>(
      "SELECT status FROM exam_sessions WHERE student_id = ? AND exam_type_id = ?",
      [studentId, examTypeId],
    );
    return rows.map((r) => r.status);
  }

  async holdsAny(studentId: string, examTypeId: string): Promise<boolean> {
    return (await this.sql.get("SELECT 1 FROM exam_sessions WHERE student_id = ? AND exam_type_id = ? LIMIT 1", [studentId, examTypeId])) !== undefined;
  }

  /** Open sessions that have begun: the ones the server's clock may have to hand in. */
  async openBegun(): Promise<SessionRow[]> {
    return this.sql.all<SessionRow>("SELECT * FROM exam_sessions WHERE status IN ('ACTIVE', 'PAUSED') AND began_at IS NOT NULL", []);
  }

  async listForType(examTypeId: string): Promise<SessionRow[]> {
    return this.sql.all<SessionRow>("SELECT * FROM exam_sessions WHERE exam_type_id = ? ORDER BY created_at", [examTypeId]);
  }

  /** Sessions the student handed in (or had handed in), newest first. */
  async submittedOf(studentId: string): Promise<SessionRow[]> {
    return this.sql.all<SessionRow>(`SELECT * FROM exam_sessions WHERE student_id = ? AND submitted_at IS NOT NULL
       ORDER BY submitted_at DESC, id`, [studentId]);
  }

  async findOverride(studentId: string, examTypeId: string): Promise<OverrideRow | undefined> {
    return this.sql.get<OverrideRow>("SELECT extra_time, attempt_limit, allow_access FROM session_overrides WHERE student_id = ? AND exam_type_id = ?", [studentId, examTypeId]);
  }

  async insert(s: NewSession): Promise<void> {
    await this.sql.run(`INSERT INTO exam_sessions (id, student_id, exam_id, exam_type_id, attempt_number, status, shuffle_seed,
         time_allowed_secs, extra_time_secs, total_questions, created_at, updated_at)
       VALUES (?, ?, ?, ?, ?, 'NOT_STARTED', ?, ?, ?, ?, ?, ?)`, [s.id, s.studentId, s.examId, s.examTypeId, s.attemptNumber, s.shuffleSeed, s.timeAllowedSecs, s.extraTimeSecs,
      s.totalQuestions, s.at, s.at]);
  }

  /** The client counts time afresh from the figures it receives now (a resume, a begin again). */
  async rebaseTimeUsed(id: string, at: number): Promise<void> {
    await this.sql.run("UPDATE exam_sessions SET used_base_secs = time_used_secs, updated_at = ? WHERE id = ?", [at, id]);
  }

  async markBegun(id: string, at: number): Promise<void> {
    await this.sql.run("UPDATE exam_sessions SET status = 'ACTIVE', began_at = ?, used_base_secs = time_used_secs, updated_at = ? WHERE id = ?", [at, at, id]);
  }

  /**
   * Stores a save and gives the session as it now stands, in one statement (saves are most of the
   * traffic); or, when the save is older than what the session holds or the session is no longer
   * ACTIVE, leaves the session as it is and gives undefined.
   *
   * Two saves of one session can be under way at once: a retry sent after a request that timed
   * out while the first one was still on its way, a close flush beside an ordinary save, or two
   * processes each holding one. Locks make them take turns, but in the order they reach the
   * database, not the order they were sent, so the older one may come second. A save's progress
   * is the time it reports: the client's clock only moves forward, so a save that reports less
   * time used than the session already counts was sent before the one stored and must not put
   * its answers back. The comparison is part of the UPDATE itself, so it holds whatever the
   * caller has locked. A save reporting the same time as the stored one is taken (the later
   * arrival wins, as before); one without a time is always taken.
   *
   * The time a save may add is bounded by the server's own clock: no more than the seconds since
   * the row last changed, and a few more for the way. A client counts from the figures it was
   * last given, so a save sent before a resume or a restart that arrives after it reports its
   * seconds on the wrong base; unbounded it would move the count far ahead, and every save of the
   * client now counting would look older and be put aside until it caught up, possibly for most of
   * the exam. Bounded, the client now counting catches up within those few seconds.
   */
  async saveAnswers(id: string, save: SavedAnswers): Promise<SessionRow | undefined> {
    const reported = "used_base_secs + ?";
    const mostSinceChange = `time_used_secs + (CASE WHEN ? > updated_at THEN ? - updated_at ELSE 0 END) / 1000 + ${SAVE_TRAVEL_SECS}`;
    return this.sql.get<SessionRow>(`UPDATE exam_sessions SET responses_json = ?,
         time_used_secs = COALESCE(CASE WHEN ${reported} > ${mostSinceChange} THEN ${mostSinceChange} ELSE ${reported} END, time_used_secs),
         questions_answered = ?, total_questions = COALESCE(?, total_questions), last_target_json = COALESCE(?, last_target_json),
         updated_at = ?
       WHERE id = ? AND status = 'ACTIVE' AND COALESCE(${reported}, time_used_secs) >= time_used_secs RETURNING *`, [
      save.responsesJson,
      save.timeUsedSecs, save.at, save.at, save.at, save.at, save.timeUsedSecs,
      save.questionsAnswered, save.totalQuestions, save.lastTargetJson, save.at, id, save.timeUsedSecs,
    ]);
  }

  /** Replaces the session's grades and records the hand-in; the first cause and instant are kept. */
  async recordHandIn(session: SessionRow, h: HandInRecord): Promise<void> {
    await this.sql.run("DELETE FROM grades WHERE session_id = ?", [session.id]);
    for (const g of h.grades) {
      await this.sql.run(`INSERT INTO grades (id, session_id, student_id, subject_paper_id, subject_name, attempts, score, total_points,
           total_questions, percentage, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`, [randomUUID(), session.id, session.student_id, g.paperId, g.subjectName, session.attempt_number, g.score,
        g.totalPoints, g.totalQuestions, g.percentage, h.at]);
    }
    await this.sql.run(`UPDATE exam_sessions SET status = ?, responses_json = ?, questions_answered = ?, handed_in_by = COALESCE(handed_in_by, ?),
         student_handed_in = ?, time_used_secs = ?, time_taken_secs = ?, submitted_at = COALESCE(submitted_at, ?), updated_at = ?
       WHERE id = ?`, [h.status, h.responsesJson, h.questionsAnswered, h.cause, h.studentHandedIn ? 1 : 0, h.timeUsedSecs, h.timeUsedSecs,
      h.at, h.at, session.id]);
  }

  async addViolation(id: string, type: string, at: number): Promise<void> {
    await this.sql.run("INSERT INTO violations (session_id, type, created_at) VALUES (?, ?, ?)", [id, type, at]);
    await this.sql.run("UPDATE exam_sessions SET violations = violations + 1, updated_at = ? WHERE id = ?", [at, id]);
  }

  async pause(id: string, at: number): Promise<void> {
    await this.sql.run("UPDATE exam_sessions SET status = 'PAUSED', paused_at = ?, updated_at = ? WHERE id = ?", [at, at, id]);
  }

  /** Back to ACTIVE, adding the time since the pause to the paused total. */
  async resume(id: string, at: number): Promise<void> {
    await this.sql.run("UPDATE exam_sessions SET status = 'ACTIVE', paused_ms = paused_ms + (CASE WHEN paused_at IS NULL OR paused_at > ? THEN 0 ELSE ? - paused_at END), paused_at = NULL, updated_at = ? WHERE id = ?", [at, at, at, id]);
  }

  async addExtraTime(id: string, seconds: number, at: number): Promise<void> {
    await this.sql.run("UPDATE exam_sessions SET extra_time_secs = extra_time_secs + ?, updated_at = ? WHERE id = ?", [seconds, at, id]);
  }

  /** A teacher's marks of written answers, by question. */
  async marksOf(sessionId: string): Promise<Map<string, { score: number; feedback: string | null }>> {
    const rows = await this.sql.all<{ question_id: string; score: number; feedback: string | null }>(
      "SELECT question_id, score, feedback FROM marks WHERE session_id = ?",
      [sessionId],
    );
    return new Map(rows.map((r) => [r.question_id, { score: r.score, feedback: r.feedback }] as const));
  }

  async gradesOf(sessionId: string): Promise<GradeRow[]> {
    return this.sql.all<GradeRow>(`SELECT g.*, p.subject_id FROM grades g JOIN subject_papers p ON p.id = g.subject_paper_id
       WHERE g.session_id = ? ORDER BY p.position, p.id`, [sessionId]);
  }

  /** Grades already approved on the paper of a section go back to a teacher. */
  async reopenApprovedGrades(sectionId: string): Promise<void> {
    await this.sql.run(`UPDATE grades SET review_status = 'IN_REVIEW' WHERE review_status = 'APPROVED'
       AND subject_paper_id = (SELECT subject_paper_id FROM sections WHERE id = ?)`, [sectionId]);
  }

  /** Sessions of a paper by status, for the invigilators' monitor. */
  async statsOfType(examTypeId: string): Promise<SessionStats> {
    const rows = await this.sql.all<{ status: SessionStatus; n: number }>(
      "SELECT status, COUNT(*) AS n FROM exam_sessions WHERE exam_type_id = ? GROUP BY status",
      [examTypeId],
    );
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
