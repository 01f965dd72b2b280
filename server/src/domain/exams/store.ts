import { stmt, type Db } from "../../db/database.js";
import { parseJson, type ExamSettings, type ExamTypeSettings } from "./settings.js";

export interface ExamRow {
  id: string;
  school_id: string;
  name: string;
  instructions: string | null;
  category: "REGULAR" | "ENTRANCE";
  target_class: string | null;
  cass_id: string | null;
  cass_name: string | null;
  term_id: string | null;
  term_name: string | null;
  is_active: number;
  is_finalized: number;
  accept_responses: number;
  settings_json: string;
  release_at: number | null;
  results_released: number;
}

export interface ExamTypeRow {
  id: string;
  exam_id: string;
  type: string;
  time_allowed: number;
  is_active: number;
  position: number;
  settings_json: string | null;
  opens_at: number | null;
  closes_at: number | null;
}

export interface SubjectPaperRow {
  id: string;
  exam_type_id: string;
  subject_id: string;
  subject_name: string;
  paper: string;
  instructions: string | null;
  position: number;
}

export interface SectionRow {
  id: string;
  subject_paper_id: string;
  name: string | null;
  instructions: string | null;
  passage: string | null;
  passage_image: string | null;
  type: string;
  elective_answer_count: number | null;
}

export interface QuestionRow {
  id: string;
  section_id: string | null;
  subject_id: string;
  question: string;
  options_json: string | null;
  question_type: string;
  points: number;
  compulsory: number;
  difficulty: string | null;
  image: string | null;
  topic: string | null;
  video: string | null;
  correct_answer: string | null;
  explanation: string | null;
  class_name: string | null;
  flagged: number;
}

/** A paper with its sections and questions, answer key included: for grading on the server only. */
export interface FullPaper extends SubjectPaperRow {
  sections: (SectionRow & { questions: QuestionRow[] })[];
}

export function examSettings(exam: ExamRow): ExamSettings {
  return parseJson<ExamSettings>(exam.settings_json, {});
}

export function examTypeSettings(type: ExamTypeRow): ExamTypeSettings | null {
  return parseJson<ExamTypeSettings | null>(type.settings_json, null);
}

const PAPER_COLUMNS = `p.id, p.exam_type_id, p.subject_id, s.name AS subject_name, p.paper, p.instructions, p.position`;

/** Exams, papers and the question bank: every statement on them is here. */
export class CatalogStore {
  constructor(private readonly db: Db) {}

  findExam(id: string): ExamRow | undefined {
    return stmt(this.db, "SELECT * FROM exams WHERE id = ?").get(id) as ExamRow | undefined;
  }

  findExamType(id: string): ExamTypeRow | undefined {
    return stmt(this.db, "SELECT * FROM exam_types WHERE id = ?").get(id) as ExamTypeRow | undefined;
  }

  examTypesOf(examId: string): ExamTypeRow[] {
    return stmt(this.db, "SELECT * FROM exam_types WHERE exam_id = ? ORDER BY position, id").all(examId) as ExamTypeRow[];
  }

  papersOf(examTypeId: string): SubjectPaperRow[] {
    return stmt(
      this.db,
      `SELECT ${PAPER_COLUMNS} FROM subject_papers p JOIN subjects s ON s.id = p.subject_id
       WHERE p.exam_type_id = ? ORDER BY p.position, p.id`,
    ).all(examTypeId) as SubjectPaperRow[];
  }

  findPaper(id: string): SubjectPaperRow | undefined {
    return stmt(
      this.db,
      `SELECT ${PAPER_COLUMNS} FROM subject_papers p JOIN subjects s ON s.id = p.subject_id WHERE p.id = ?`,
    ).get(id) as SubjectPaperRow | undefined;
  }

  sectionsOf(paperId: string): SectionRow[] {
    return stmt(this.db, "SELECT * FROM sections WHERE subject_paper_id = ? ORDER BY position, id").all(paperId) as SectionRow[];
  }

  questionsOf(sectionId: string): QuestionRow[] {
    return stmt(this.db, "SELECT * FROM questions WHERE section_id = ? ORDER BY position, id").all(sectionId) as QuestionRow[];
  }

  countQuestions(paperId: string): number {
    const row = stmt(
      this.db,
      `SELECT COUNT(*) AS n FROM questions q JOIN sections c ON c.id = q.section_id WHERE c.subject_paper_id = ?`,
    ).get(paperId) as { n: number };
    return row.n;
  }

  findQuestion(id: string): QuestionRow | undefined {
    return stmt(this.db, "SELECT * FROM questions WHERE id = ?").get(id) as QuestionRow | undefined;
  }

  loadFullPaper(paper: SubjectPaperRow): FullPaper {
    return {
      ...paper,
      sections: this.sectionsOf(paper.id).map((section) => ({ ...section, questions: this.questionsOf(section.id) })),
    };
  }

  /** Whether the school approved the student for an exam that needs approval. */
  isApproved(examId: string, studentId: string): boolean {
    return stmt(this.db, "SELECT 1 FROM exam_approvals WHERE exam_id = ? AND student_id = ?").get(examId, studentId) !== undefined;
  }

  /** Practice questions of a subject still in the pools: not reported faulty. */
  practicePool(subjectId: string): QuestionRow[] {
    return stmt(
      this.db,
      "SELECT * FROM questions WHERE section_id IS NULL AND subject_id = ? AND flagged = 0 ORDER BY id",
    ).all(subjectId) as QuestionRow[];
  }

  /** Records a report of a faulty question and takes the question out of the practice pools. */
  recordFlag(flag: { questionId: string; studentId: string; sessionId: string | null; context: string; comment: string; at: number }): void {
    stmt(
      this.db,
      "INSERT INTO question_flags (question_id, student_id, session_id, context, comment, created_at) VALUES (?, ?, ?, ?, ?, ?)",
    ).run(flag.questionId, flag.studentId, flag.sessionId, flag.context, flag.comment, flag.at);
    stmt(this.db, "UPDATE questions SET flagged = 1 WHERE id = ?").run(flag.questionId);
  }

  /** Question ids of every paper of an exam type. */
  questionIdsOfType(examTypeId: string): string[] {
    return (stmt(
      this.db,
      `SELECT q.id FROM questions q JOIN sections c ON c.id = q.section_id
       JOIN subject_papers p ON p.id = c.subject_paper_id WHERE p.exam_type_id = ?`,
    ).all(examTypeId) as { id: string }[]).map((r) => r.id);
  }

  /** The school's running regular exam. */
  activeRegularExam(schoolId: string): ExamRow | undefined {
    return stmt(
      this.db,
      "SELECT * FROM exams WHERE school_id = ? AND is_active = 1 AND category = 'REGULAR' ORDER BY created_at DESC LIMIT 1",
    ).get(schoolId) as ExamRow | undefined;
  }

  /** The school's running entrance exams, newest first. */
  activeEntranceExams(schoolId: string): ExamRow[] {
    return stmt(
      this.db,
      "SELECT * FROM exams WHERE school_id = ? AND is_active = 1 AND category = 'ENTRANCE' ORDER BY created_at DESC",
    ).all(schoolId) as ExamRow[];
  }
}

/**
 * Question ids of every paper of an exam type. Papers do not change while they are sat, so the
 * set is kept per type; a save checks every answered id against it.
 */
export class QuestionIndex {
  private readonly byType = new Map<string, Set<string>>();
  constructor(private readonly catalog: CatalogStore) {}

  idsOfType(examTypeId: string): Set<string> {
    let ids = this.byType.get(examTypeId);
    if (!ids) {
      ids = new Set(this.catalog.questionIdsOfType(examTypeId));
      this.byType.set(examTypeId, ids);
    }
    return ids;
  }

  /** Forget cached sets, after papers were edited. */
  clear(): void {
    this.byType.clear();
  }
}
