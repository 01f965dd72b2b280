import type { Clock } from "../../clock.js";
import type { Stores } from "../../db/stores.js";
import { examSettings, examTypeSettings, type ExamRow } from "../exams/store.js";
import { presentationOrder, shuffleFlags } from "../grading/presentation.js";
import { gradePapers, releaseOf, shapeGrade, shapeReview, type Release } from "../grading/grade.js";
import type { SessionService } from "../sessions/service.js";
import { HANDED_IN_STATUSES, responsesOf, type SessionRow } from "../sessions/store.js";
import type { StudentRow } from "../students/store.js";

const iso = (ms: number | null) => (ms == null ? null : new Date(ms).toISOString());

/** Reads handed-in sessions back as results, applying the exam's release and grading rules. */
export class ResultService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    private readonly sessions: SessionService,
  ) {}

  private releaseFor(exam: ExamRow): Release {
    return releaseOf(examSettings(exam), exam, this.clock.now());
  }

  private async grades(session: SessionRow, release: Release) {
    return (await this.stores.sessions.gradesOf(session.id)).map((g) =>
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
  private async review(session: SessionRow, exam: ExamRow, release: Release) {
    const student = (await this.stores.students.find(session.student_id))!;
    const type = (await this.stores.catalog.findExamType(session.exam_type_id))!;
    const full = [];
    for (const p of await this.sessions.papersFor(this.stores, student, exam, session.exam_type_id)) full.push(await this.stores.catalog.loadFullPaper(p));
    const papers = presentationOrder(
      full,
      session.shuffle_seed,
      shuffleFlags(examSettings(exam), examTypeSettings(type)),
    );
    const answers = new Map(responsesOf(session).map((r) => [r.id, r.answer ?? null] as const));
    return shapeReview(gradePapers(papers, answers, await this.stores.sessions.marksOf(session.id)).review, release);
  }

  /** What `submitResponse` answers: grades and review as far as the exam releases them. */
  async submission(sessionId: string) {
    const session = (await this.stores.sessions.find(sessionId))!;
    const exam = (await this.stores.catalog.findExam(session.exam_id))!;
    const release = this.releaseFor(exam);
    return {
      grades: await this.grades(session, release),
      review: await this.review(session, exam, release),
      timeTaken: session.time_taken_secs ?? session.time_used_secs,
    };
  }

  private async handedIn(student: StudentRow): Promise<SessionRow[]> {
    return (await this.stores.sessions.submittedOf(student.id)).filter((s) => HANDED_IN_STATUSES.has(s.status));
  }

  private async header(session: SessionRow, exam: ExamRow, release: Release) {
    return {
      sessionId: session.id,
      examName: exam.name,
      paperName: (await this.stores.catalog.findExamType(session.exam_type_id))?.type ?? null,
      submittedAt: iso(session.submitted_at),
      released: release.released,
      releasesOn: iso(release.releasesOn),
    };
  }

  async list(student: StudentRow) {
    const list = [];
    for (const session of await this.handedIn(student)) {
      const exam = (await this.stores.catalog.findExam(session.exam_id))!;
      const release = this.releaseFor(exam);
      const rows = await this.stores.sessions.gradesOf(session.id);
      const points = rows.reduce((n, g) => n + g.total_points, 0);
      const scored = rows.reduce((n, g) => n + g.score, 0);
      const visible = release.released && release.showScore && rows.length > 0;
      list.push({
        ...(await this.header(session, exam, release)),
        percentage: visible ? (points > 0 ? Math.round((scored / points) * 10000) / 100 : 0) : null,
      });
    }
    return list;
  }

  /** One result of the student's own, or null for any other session id. */
  async detail(student: StudentRow, sessionId: string) {
    const session = await this.stores.sessions.find(sessionId);
    if (!session || session.student_id !== student.id || !HANDED_IN_STATUSES.has(session.status) || session.submitted_at == null) {
      return null;
    }
    const exam = (await this.stores.catalog.findExam(session.exam_id))!;
    const release = this.releaseFor(exam);
    // While the student may still send their own hand-in of a session the server ended, the
    // answer key and the outcome per question stay held: they would show what to send.
    const held = this.sessions.lateHandInOpen(session, this.clock.now());
    return {
      ...(await this.header(session, exam, release)),
      showScore: release.showScore,
      showCorrectAnswers: held ? false : release.showCorrectAnswers,
      grades: await this.grades(session, release),
      review: held ? [] : await this.review(session, exam, release),
    };
  }
}
