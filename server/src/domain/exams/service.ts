import { stmt, type Db } from "../../db/database.js";
import { badInput, forbidden, notFound } from "../../errors.js";
import { classNamesOf, findClass, findSchool, type StudentRow } from "../students/service.js";
import {
  countQuestions,
  examSettings,
  examTypeSettings,
  examTypesOf,
  findExam,
  findExamType,
  findPaper,
  papersOf,
  questionsOf,
  sectionsOf,
  type ExamRow,
  type ExamTypeRow,
  type QuestionRow,
  type SectionRow,
  type SubjectPaperRow,
} from "./catalog.js";
import { parseJson, type ExamSettings } from "./settings.js";
import { HANDED_IN_STATUSES } from "../sessions/store.js";
import { candidateExamTypes } from "../auth/service.js";

/** Questions as the client sees them: never with the answer key. */
export function questionView(q: QuestionRow) {
  return {
    id: q.id,
    question: q.question,
    options: parseJson<string[] | null>(q.options_json, null),
    questionType: q.question_type,
    points: q.points,
    compulsory: q.compulsory === 1,
    section: q.section_id,
    difficulty: q.difficulty,
    image: q.image,
    topic: q.topic,
    video: q.video,
  };
}

export function sectionView(db: Db, s: SectionRow) {
  return {
    id: s.id,
    name: s.name,
    instructions: s.instructions,
    passage: s.passage,
    passageImage: s.passage_image,
    type: s.type,
    electiveAnswerCount: s.elective_answer_count,
    questions: () => questionsOf(db, s.id).map(questionView),
  };
}

export function paperView(db: Db, p: SubjectPaperRow) {
  return {
    id: p.id,
    instructions: p.instructions,
    paper: p.paper,
    subject: { id: p.subject_id, name: p.subject_name },
    totalQuestions: () => countQuestions(db, p.id),
    sections: () => sectionsOf(db, p.id).map((s) => sectionView(db, s)),
  };
}

/**
 * A paper as the dashboard lists it: its subject papers by name and size only. Question text is
 * handed out by `examQuestions` alone, to a student holding a session on the paper.
 */
export function examTypeView(db: Db, t: ExamTypeRow) {
  return {
    id: t.id,
    type: t.type,
    isActive: t.is_active === 1,
    timeAllowed: t.time_allowed,
    settings: examTypeSettings(t),
    questions: () =>
      papersOf(db, t.id).map((p) => ({
        id: p.id,
        paper: p.paper,
        subject: { id: p.subject_id, name: p.subject_name },
        totalQuestions: () => countQuestions(db, p.id),
      })),
  };
}

/** Stands in for every other entry of an access list, so a student learns only where they stand. */
export const OTHERS_REF = "(others)";

/**
 * The access lists as far as they concern `student`: their own entry when listed, one stand-in
 * when a list holds only others, nothing for an empty list. The dashboard explains a refusal
 * from exactly that much, and nobody learns who else is listed.
 */
export function accessFor(db: Db, settings: ExamSettings, student: StudentRow): ExamSettings {
  const access = settings.access;
  if (!access) return settings;
  const cls = findClass(db, student.class_id);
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
export function examVisibleTo(db: Db, student: StudentRow, exam: ExamRow): boolean {
  if (exam.school_id !== student.school_id || !exam.is_active) return false;
  if (student.is_external === 1) return candidateTypesOf(db, student, exam).length > 0;
  if (exam.category === "ENTRANCE") return activeEntranceExamFor(db, student)?.id === exam.id;
  return true;
}

function candidateTypesOf(db: Db, student: StudentRow, exam: ExamRow): string[] {
  return candidateExamTypes(db, student.id).filter((id) => findExamType(db, id)?.exam_id === exam.id);
}

/** An exam as `student` may see it: papers without question text, access lists reduced to the student. */
export function examView(db: Db, exam: ExamRow, student: StudentRow) {
  return {
    id: exam.id,
    name: exam.name,
    instructions: exam.instructions,
    examCategory: exam.category,
    targetClass: exam.target_class,
    isFinalized: exam.is_finalized === 1,
    acceptResponses: exam.accept_responses === 1,
    cass: exam.cass_id ? { id: exam.cass_id, name: exam.cass_name ?? "" } : null,
    term: exam.term_id ? { id: exam.term_id, name: exam.term_name ?? "" } : null,
    settings: accessFor(db, examSettings(exam), student),
    types: () => {
      const types = examTypesOf(db, exam.id);
      if (student.is_external !== 1) return types.map((t) => examTypeView(db, t));
      const own = new Set(candidateTypesOf(db, student, exam));
      return types.filter((t) => own.has(t.id)).map((t) => examTypeView(db, t));
    },
  };
}

/** The school's running regular exam. */
export function activeExamOf(db: Db, schoolId: string): ExamRow | undefined {
  return stmt(
    db,
    "SELECT * FROM exams WHERE school_id = ? AND is_active = 1 AND category = 'REGULAR' ORDER BY created_at DESC LIMIT 1",
  ).get(schoolId) as ExamRow | undefined;
}

/**
 * A running entrance exam the student is registered for (listed, or of their class). An
 * entrance exam replaces the regular one on the student's dashboard, so it is offered only to
 * the students it is for.
 */
export function activeEntranceExamFor(db: Db, student: StudentRow): ExamRow | undefined {
  const exams = stmt(
    db,
    "SELECT * FROM exams WHERE school_id = ? AND is_active = 1 AND category = 'ENTRANCE' ORDER BY created_at DESC",
  ).all(student.school_id) as ExamRow[];
  const classId = findClass(db, student.class_id)?.id;
  return exams.find((exam) => {
    const access = examSettings(exam).access ?? {};
    if ((access.excludedStudents ?? []).some((s) => s.id === student.id)) return false;
    return (
      (access.allowedStudents ?? []).some((s) => s.id === student.id) ||
      (classId != null && (access.allowedClasses ?? []).some((c) => c.id === classId))
    );
  });
}

/** The `exam` query: an exam the student is shown (see `examVisibleTo`); any other is not found. */
export function examForStudent(db: Db, student: StudentRow, examId: string | null | undefined): ExamRow {
  if (!examId) throw notFound("Your school doesn't have an active exam.");
  const exam = findExam(db, examId);
  if (!exam || !examVisibleTo(db, student, exam)) throw notFound("Exam not found.");
  return exam;
}

/**
 * The `examQuestions` query. Papers are handed out only to a student holding a session on
 * their paper, since starting the session is where the access rules are enforced.
 */
export const MAX_PAPERS_PER_REQUEST = 100;

export function questionPapersFor(db: Db, student: StudentRow, ids: string[]): SubjectPaperRow[] {
  const unique = [...new Set(ids)];
  if (unique.length > MAX_PAPERS_PER_REQUEST) throw badInput(`At most ${MAX_PAPERS_PER_REQUEST} subject papers can be fetched at once.`);
  if (unique.length === 0) return [];
  const papers = unique.map((id) => {
    const paper = findPaper(db, id);
    if (!paper) throw notFound(`Subject paper not found: ${id}`);
    return paper;
  });
  for (const typeId of new Set(papers.map((p) => p.exam_type_id))) {
    const sessions = stmt(db, "SELECT status FROM exam_sessions WHERE student_id = ? AND exam_type_id = ?").all(student.id, typeId) as {
      status: "NOT_STARTED" | "ACTIVE" | "PAUSED" | "SUBMITTED" | "FLAGGED";
    }[];
    if (!sessions.some((s) => !HANDED_IN_STATUSES.has(s.status))) {
      throw forbidden("Start your exam session before downloading its questions.");
    }
  }
  return papers.sort((a, b) => a.exam_type_id.localeCompare(b.exam_type_id) || a.position - b.position || a.id.localeCompare(b.id));
}

export function canonicalClassNames(db: Db, student: StudentRow, system: string | null | undefined): string[] {
  const name = system?.trim() || findSchool(db, student.school_id)?.education_system || "";
  const classes = classNamesOf(db, name);
  if (!classes) throw notFound(`Unknown education system: ${name}`);
  return classes;
}

/** Settings of an exam-code meta: only the groups a candidate's client reads. */
export function candidateSettings(settings: ExamSettings): ExamSettings {
  return { timing: settings.timing ?? null, behavior: settings.behavior ?? null, security: settings.security ?? null };
}
