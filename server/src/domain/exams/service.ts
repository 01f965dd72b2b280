import type { Clock } from "../../clock.js";
import type { Stores } from "../../db/stores.js";
import { badInput, forbidden, notFound } from "../../errors.js";
import type { StudentRow } from "../students/store.js";
import { HANDED_IN_STATUSES } from "../sessions/store.js";
import type { SessionService } from "../sessions/service.js";
import { examSettings, type ExamRow, type QuestionIndex, type SubjectPaperRow } from "./store.js";
import type { ExamSettings } from "./settings.js";

/** Stands in for every other entry of an access list, so a student learns only where they stand. */
export const OTHERS_REF = "(others)";

/**
 * The `examQuestions` query. Papers are handed out only to a student holding a session on
 * their paper, since starting the session is where the access rules are enforced.
 */
export const MAX_PAPERS_PER_REQUEST = 100;

export const MAX_FLAG_COMMENT = 2000;

export interface FlagInput {
  subQuestionId: string;
  comment: string;
  context: "EXAM" | "PRACTICE";
  sessionId?: string | null;
}

/** What a student may see of exams and papers, and their reports of faulty questions. */
export class ExamService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    private readonly questionIndex: QuestionIndex,
    private readonly sessions: SessionService,
  ) {}

  /**
   * The access lists as far as they concern `student`: their own entry when listed, one stand-in
   * when a list holds only others, nothing for an empty list. The dashboard explains a refusal
   * from exactly that much, and nobody learns who else is listed.
   */
  async accessFor(settings: ExamSettings, student: StudentRow): Promise<ExamSettings> {
    const access = settings.access;
    if (!access) return settings;
    const cls = await this.stores.students.findClass(student.class_id);
    const mine = <T extends { id: string }>(list: T[] | undefined, id: string | undefined, own: T, others: T): T[] => {
      if (!list || list.length === 0) return [];
      return id != null && list.some((e) => e.id === id) ? [own] : [others];
    };
    return {
      ...settings,
      access: {
        maxAttempts: access.maxAttempts ?? null,
        requireApproval: access.requireApproval ?? null,
        restrictIfFeesOwed: access.restrictIfFeesOwed ?? null,
        allowedClasses: mine(access.allowedClasses, cls?.id, { id: cls?.id ?? "", class: cls?.class_index ?? 0 }, { id: OTHERS_REF, class: -1 }),
        allowedStudents: mine(access.allowedStudents, student.id, { id: student.id }, { id: OTHERS_REF }),
        excludedStudents: (access.excludedStudents ?? []).some((e) => e.id === student.id) ? [{ id: student.id }] : [],
      },
    };
  }

  /**
   * Whether `student` is shown `exam` at all: a running exam of their own school; an entrance exam
   * only to those it is for; to a walk-up candidate only the exam their code belongs to.
   */
  async visibleTo(student: StudentRow, exam: ExamRow): Promise<boolean> {
    if (exam.school_id !== student.school_id || !exam.is_active) return false;
    if (student.is_external === 1) return (await this.candidateTypesOf(student, exam)).length > 0;
    if (exam.category === "ENTRANCE") return (await this.activeEntranceExamFor(student))?.id === exam.id;
    return true;
  }

  /** The paper ids of `exam` a walk-up candidate's code admits them to. */
  async candidateTypesOf(student: StudentRow, exam: ExamRow): Promise<string[]> {
    const own: string[] = [];
    for (const id of await this.stores.auth.candidateExamTypes(student.id)) {
      if ((await this.stores.catalog.findExamType(id))?.exam_id === exam.id) own.push(id);
    }
    return own;
  }

  /** The school's running regular exam, if the student is shown it. */
  async activeExamFor(student: StudentRow): Promise<ExamRow | null> {
    const exam = await this.stores.catalog.activeRegularExam(student.school_id);
    return exam && (await this.visibleTo(student, exam)) ? exam : null;
  }

  /**
   * A running entrance exam the student is registered for (listed, or of their class). An
   * entrance exam replaces the regular one on the student's dashboard, so it is offered only to
   * the students it is for.
   */
  async activeEntranceExamFor(student: StudentRow): Promise<ExamRow | undefined> {
    const exams = await this.stores.catalog.activeEntranceExams(student.school_id);
    const classId = (await this.stores.students.findClass(student.class_id))?.id;
    return exams.find((exam) => {
      const access = examSettings(exam).access ?? {};
      if ((access.excludedStudents ?? []).some((s) => s.id === student.id)) return false;
      return (
        (access.allowedStudents ?? []).some((s) => s.id === student.id) ||
        (classId != null && (access.allowedClasses ?? []).some((c) => c.id === classId))
      );
    });
  }

  /** The `exam` query: an exam the student is shown (see `visibleTo`); any other is not found. */
  async examForStudent(student: StudentRow, examId: string | null | undefined): Promise<ExamRow> {
    if (!examId) throw notFound("Your school doesn't have an active exam.");
    const exam = await this.stores.catalog.findExam(examId);
    if (!exam || !(await this.visibleTo(student, exam))) throw notFound("Exam not found.");
    return exam;
  }

  async questionPapersFor(student: StudentRow, ids: string[]): Promise<SubjectPaperRow[]> {
    const unique = [...new Set(ids)];
    if (unique.length > MAX_PAPERS_PER_REQUEST) throw badInput(`At most ${MAX_PAPERS_PER_REQUEST} subject papers can be fetched at once.`);
    if (unique.length === 0) return [];
    const papers: SubjectPaperRow[] = [];
    for (const id of unique) {
      const paper = await this.stores.catalog.findPaper(id);
      if (!paper) throw notFound(`Subject paper not found: ${id}`);
      papers.push(paper);
    }
    for (const typeId of new Set(papers.map((p) => p.exam_type_id))) {
      if (!(await this.stores.sessions.statusesOf(student.id, typeId)).some((status) => !HANDED_IN_STATUSES.has(status))) {
        throw forbidden("Start your exam session before downloading its questions.");
      }
    }
    return papers.sort((a, b) => a.exam_type_id.localeCompare(b.exam_type_id) || a.position - b.position || a.id.localeCompare(b.id));
  }

  async canonicalClassNames(student: StudentRow, system: string | null | undefined): Promise<string[]> {
    const name = system?.trim() || (await this.stores.students.findSchool(student.school_id))?.education_system || "";
    const classes = await this.stores.students.classNamesOf(name);
    if (!classes) throw notFound(`Unknown education system: ${name}`);
    return classes;
  }

  /**
   * Records a student's report of a faulty question. The question leaves the practice pools at
   * once, and grades already approved on its paper go back to a teacher.
   */
  async flagQuestion(student: StudentRow, input: FlagInput) {
    const comment = input.comment.trim();
    if (!comment) throw badInput("Please describe what is wrong with the question.");
    if (comment.length > MAX_FLAG_COMMENT) throw badInput(`Please keep the comment under ${MAX_FLAG_COMMENT} characters.`);
    const question = await this.stores.catalog.findQuestion(input.subQuestionId);
    if (!question) throw notFound(`Question not found: ${input.subQuestionId}`);
    let sessionId: string | null = null;
    if (input.context === "EXAM") {
      if (!input.sessionId) throw badInput("An exam question report needs the exam session.");
      const session = await this.sessions.ownSession(student, input.sessionId);
      if (!(await this.questionIndex.idsOfType(session.exam_type_id)).has(question.id)) {
        throw badInput("This question is not part of your exam paper.");
      }
      sessionId = session.id;
    } else {
      const given = await this.stores.students.wasGivenPractice(student.id, question.id);
      if (!given || question.section_id != null) throw badInput("This question is not part of a practice you were given.");
    }
    await this.stores.transaction(async (tx) => {
      await tx.catalog.recordFlag({
        questionId: question.id,
        studentId: student.id,
        sessionId,
        context: input.context,
        comment,
        at: this.clock.now(),
      });
      if (question.section_id) await tx.sessions.reopenApprovedGrades(question.section_id);
    });
    return { success: true, message: "Thanks — the question has been reported for review." };
  }
}
