import { stmt, type Db } from "../../db/database.js";
import type { Clock } from "../../clock.js";
import { examSettings, examTypeSettings, findExam, findExamType, loadFullPaper, type ExamRow } from "../exams/catalog.js";
import { presentationOrder, shuffleFlags } from "../grading/presentation.js";
import { gradePapers, releaseOf, shapeGrade, shapeReview, type Release } from "../grading/grade.js";
import { marksOf, type SessionService } from "../sessions/service.js";
import { findSession, HANDED_IN_STATUSES, responsesOf, type SessionRow } from "../sessions/store.js";
import { findStudent, type StudentRow } from "../students/service.js";

interface GradeRow {
  id: string;
  subject_paper_id: string;
  subject_name: string;
  attempts: number;
  score: number;
  total_points: number;
  total_questions: number;
  percentage: number;
}

function gradeRows(db: Db, sessionId: string): (GradeRow & { subject_id: string })[] {
  return stmt(
    db,
    `SELECT g.*, p.subject_id FROM grades g JOIN subject_papers p ON p.id = g.subject_paper_id
     WHERE g.session_id = ? ORDER BY p.position, p.id`,
  ).all(sessionId) as (GradeRow & { subject_id: string })[];
}

const iso = (ms: number | null) => (ms == null ? null : new Date(ms).toISOString());

/** Reads handed-in sessions back as results, applying the exam's release and grading rules. */
export class ResultService {
  constructor(
    private readonly db: Db,
    private readonly clock: Clock,
    private readonly sessions: SessionService,
  ) {}

  private releaseFor(exam: ExamRow): Release {
    return releaseOf(examSettings(exam), exam, this.clock.now());
  }

  private grades(session: SessionRow, release: Release) {
    return gradeRows(this.db, session.id).map((g) =>
      shapeGrade(
        {
          id: g.id,
          attempts: g.attempts,
          subjectId: g.subject_id,
          subjectName: g.subject_name,
          percentage: g.percentage,
          totalPoints: g.total_points,
          totalQuestions: g.total_questions,
        },
        release,
      ),
    );
  }

  /** The review in the order the student met the paper, numbered as the student saw it. */
  private review(session: SessionRow, exam: ExamRow, release: Release) {
    const student = findStudent(this.db, session.student_id)!;
    const type = findExamType(this.db, session.exam_type_id)!;
    const papers = presentationOrder(
      this.sessions.papersFor(student, exam, session.exam_type_id).map((p) => loadFullPaper(this.db, p)),
      session.shuffle_seed,
      shuffleFlags(examSettings(exam), examTypeSettings(type)),
    );
    const answers = new Map(responsesOf(session).map((r) => [r.id, r.answer ?? null] as const));
    return shapeReview(gradePapers(papers, answers, marksOf(this.db, session.id)).review, release);
  }

  /** What `submitResponse` answers: grades and review as far as the exam releases them. */
  submission(sessionId: string) {
    const session = findSession(this.db, sessionId)!;
    const exam = findExam(this.db, session.exam_id)!;
    const release = this.releaseFor(exam);
    return {
      grades: this.grades(session, release),
      review: this.review(session, exam, release),
      timeTaken: session.time_taken_secs ?? session.time_used_secs,
    };
  }

  private handedIn(student: StudentRow): SessionRow[] {
    return (stmt(
      this.db,
      `SELECT * FROM exam_sessions WHERE student_id = ? AND submitted_at IS NOT NULL
       ORDER BY submitted_at DESC, id`,
    ).all(student.id) as SessionRow[]).filter((s) => HANDED_IN_STATUSES.has(s.status));
  }

  private header(session: SessionRow, exam: ExamRow, release: Release) {
    return {
      sessionId: session.id,
      examName: exam.name,
      paperName: findExamType(this.db, session.exam_type_id)?.type ?? null,
      submittedAt: iso(session.submitted_at),
      released: release.released,
      releasesOn: iso(release.releasesOn),
    };
  }

  list(student: StudentRow) {
    return this.handedIn(student).map((session) => {
      const exam = findExam(this.db, session.exam_id)!;
      const release = this.releaseFor(exam);
      const rows = gradeRows(this.db, session.id);
      const points = rows.reduce((n, g) => n + g.total_points, 0);
      const scored = rows.reduce((n, g) => n + g.score, 0);
      const visible = release.released && release.showScore && rows.length > 0;
      return {
        ...this.header(session, exam, release),
        percentage: visible ? (points > 0 ? Math.round((scored / points) * 10000) / 100 : 0) : null,
      };
    });
  }

  /** One result of the student's own, or null for any other session id. */
  detail(student: StudentRow, sessionId: string) {
    const session = findSession(this.db, sessionId);
    if (!session || session.student_id !== student.id || !HANDED_IN_STATUSES.has(session.status) || session.submitted_at == null) {
      return null;
    }
    const exam = findExam(this.db, session.exam_id)!;
    const release = this.releaseFor(exam);
    // While the student may still send their own hand-in of a session the server ended, the
    // answer key and the outcome per question stay held: they would show what to send.
    const held = this.sessions.lateHandInOpen(session, this.clock.now());
    return {
      ...this.header(session, exam, release),
      showScore: release.showScore,
      showCorrectAnswers: held ? false : release.showCorrectAnswers,
      grades: this.grades(session, release),
      review: held ? [] : this.review(session, exam, release),
    };
  }
}
