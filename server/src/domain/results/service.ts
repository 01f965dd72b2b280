import type { Clock } from "../../clock.js";
import type { Stores } from "../../db/stores.js";
import { examSettings, examTypeSettings, type ExamRow } from "../exams/store.js";
import { presentationOrder, shuffleFlags } from "../grading/presentation.js";
import { gradePapers, releaseOf, type Release, type ReviewRow } from "../grading/grade.js";
import type { SessionService } from "../sessions/service.js";
import { HANDED_IN_STATUSES, responsesOf, type GradeRow, type SessionRow } from "../sessions/store.js";
import type { StudentRow } from "../students/store.js";

/** A handed-in session with what its exam releases: the service's answer, shaped for the API in views.ts. */
export interface ResultRecord {
  session: SessionRow;
  exam: ExamRow;
  paperName: string | null;
  release: Release;
  grades: GradeRow[];
}

/** Reads handed-in sessions back as results, applying the exam's release and grading rules. */
export class ResultService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    private readonly sessions: SessionService,
  ) {}

  private async record(session: SessionRow): Promise<ResultRecord> {
    const exam = (await this.stores.catalog.findExam(session.exam_id))!;
    return {
      session,
      exam,
      paperName: (await this.stores.catalog.findExamType(session.exam_type_id))?.type ?? null,
      release: releaseOf(examSettings(exam), exam, this.clock.now()),
      grades: await this.stores.sessions.gradesOf(session.id),
    };
  }

  /** The review in the order the student met the paper, numbered as the student saw it. */
  private async review(session: SessionRow, exam: ExamRow): Promise<ReviewRow[]> {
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
    return gradePapers(papers, answers, await this.stores.sessions.marksOf(session.id)).review;
  }

  /** What `submitResponse` answers: grades and review as far as the exam releases them. */
  async submission(sessionId: string): Promise<ResultRecord & { review: ReviewRow[] }> {
    const record = await this.record((await this.stores.sessions.find(sessionId))!);
    return { ...record, review: await this.review(record.session, record.exam) };
  }

  async list(student: StudentRow): Promise<ResultRecord[]> {
    const list = [];
    for (const session of await this.stores.sessions.submittedOf(student.id)) {
      if (HANDED_IN_STATUSES.has(session.status)) list.push(await this.record(session));
    }
    return list;
  }

  /**
   * One result of the student's own, or null for any other session id. `held`: the student may
   * still send their own hand-in of a session the server ended, so the answer key and the outcome
   * per question stay held (they would show what to send).
   */
  async detail(student: StudentRow, sessionId: string): Promise<(ResultRecord & { review: ReviewRow[]; held: boolean }) | null> {
    const session = await this.stores.sessions.find(sessionId);
    if (!session || session.student_id !== student.id || !HANDED_IN_STATUSES.has(session.status) || session.submitted_at == null) {
      return null;
    }
    const record = await this.record(session);
    const held = this.sessions.lateHandInOpen(session, this.clock.now());
    return { ...record, held, review: held ? [] : await this.review(session, record.exam) };
  }
}
