import type { Sql } from "../../db/sql.js";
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
  constructor(private readonly sql: Sql) {}

  async findExam(id: string): Promise<ExamRow | undefined> {
    return this.sql.get<ExamRow>("SELECT * FROM exams WHERE id = ?", [id]);
  }

  async findExamType(id: string): Promise<ExamTypeRow | undefined> {
    return this.sql.get<ExamTypeRow>("SELECT * FROM exam_types WHERE id = ?", [id]);
  }

  async examTypesOf(examId: string): Promise<ExamTypeRow[]> {
    return this.sql.all<ExamTypeRow>("SELECT * FROM exam_types WHERE exam_id = ? ORDER BY position, id", [examId]);
  }

  async papersOf(examTypeId: string): Promise<SubjectPaperRow[]> {
    return this.sql.all<SubjectPaperRow>(`SELECT ${PAPER_COLUMNS} FROM subject_papers p JOIN subjects s ON s.id = p.subject_id
       WHERE p.exam_type_id = ? ORDER BY p.position, p.id`, [examTypeId]);
  }

  async findPaper(id: string): Promise<SubjectPaperRow | undefined> {
    return this.sql.get<SubjectPaperRow>(`SELECT ${PAPER_COLUMNS} FROM subject_papers p JOIN subjects s ON s.id = p.subject_id WHERE p.id = ?`, [id]);
  }

  async sectionsOf(paperId: string): Promise<SectionRow[]> {
    return this.sql.all<SectionRow>("SELECT * FROM sections WHERE subject_paper_id = ? ORDER BY position, id", [paperId]);
  }

  async questionsOf(sectionId: string): Promise<QuestionRow[]> {
    return this.sql.all<QuestionRow>("SELECT * FROM questions WHERE section_id = ? ORDER BY position, id", [sectionId]);
  }

  async countQuestions(paperId: string): Promise<number> {
    const row = await this.sql.get<{ n: number }>(`SELECT COUNT(*) AS n FROM questions q JOIN sections c ON c.id = q.section_id WHERE c.subject_paper_id = ?`, [paperId]);
    return row!.n;
  }

  async findQuestion(id: string): Promise<QuestionRow | undefined> {
    return this.sql.get<QuestionRow>("SELECT * FROM questions WHERE id = ?", [id]);
  }

  async loadFullPaper(paper: SubjectPaperRow): Promise<FullPaper> {
    return {
      ...paper,
      sections: await Promise.all(
        (await this.sectionsOf(paper.id)).map(async (section) => ({ ...section, questions: await this.questionsOf(section.id) })),
      ),
    };
  }

  /** Whether the school approved the student for an exam that needs approval. */
  async isApproved(examId: string, studentId: string): Promise<boolean> {
    return (await this.sql.get("SELECT 1 FROM exam_approvals WHERE exam_id = ? AND student_id = ?", [examId, studentId])) !== undefined;
  }

  /** Practice questions of a subject still in the pools: not reported faulty. */
  async practicePool(subjectId: string): Promise<QuestionRow[]> {
    return this.sql.all<QuestionRow>("SELECT * FROM questions WHERE section_id IS NULL AND subject_id = ? AND flagged = 0 ORDER BY id", [subjectId]);
  }

  /** Records a report of a faulty question and takes the question out of the practice pools. */
  async recordFlag(flag: { questionId: string; studentId: string; sessionId: string | null; context: string; comment: string; at: number }): Promise<void> {
    await this.sql.run("INSERT INTO question_flags (question_id, student_id, session_id, context, comment, created_at) VALUES (?, ?, ?, ?, ?, ?)", [flag.questionId, flag.studentId, flag.sessionId, flag.context, flag.comment, flag.at]);
    await this.sql.run("UPDATE questions SET flagged = 1 WHERE id = ?", [flag.questionId]);
  }

  /** Question ids of every paper of an exam type. */
  async questionIdsOfType(examTypeId: string): Promise<string[]> {
    return (await this.sql.all<{ id: string }>(`SELECT q.id FROM questions q JOIN sections c ON c.id = q.section_id
       JOIN subject_papers p ON p.id = c.subject_paper_id WHERE p.exam_type_id = ?`, [examTypeId])).map((r) => r.id);
  }

  /** The school's running regular exam. */
  async activeRegularExam(schoolId: string): Promise<ExamRow | undefined> {
    return this.sql.get<ExamRow>("SELECT * FROM exams WHERE school_id = ? AND is_active = 1 AND category = 'REGULAR' ORDER BY created_at DESC LIMIT 1", [schoolId]);
  }

  /** The school's running entrance exams, newest first. */
  async activeEntranceExams(schoolId: string): Promise<ExamRow[]> {
    return this.sql.all<ExamRow>("SELECT * FROM exams WHERE school_id = ? AND is_active = 1 AND category = 'ENTRANCE' ORDER BY created_at DESC", [schoolId]);
  }
}

/**
 * Question ids of every paper of an exam type. Papers do not change while they are sat, so the
 * set is kept per type; a save checks every answered id against it.
 */
export class QuestionIndex {
  private readonly byType = new Map<string, Set<string>>();
  constructor(private readonly catalog: CatalogStore) {}

  async idsOfType(examTypeId: string): Promise<Set<string>> {
    let ids = this.byType.get(examTypeId);
    if (!ids) {
      ids = new Set(await this.catalog.questionIdsOfType(examTypeId));
      this.byType.set(examTypeId, ids);
    }
    return ids;
  }

  /** Forget cached sets, after papers were edited. */
  clear(): void {
    this.byType.clear();
  }
}
