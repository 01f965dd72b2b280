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

export function findExam(db: Db, id: string): ExamRow | undefined {
  return stmt(db, "SELECT * FROM exams WHERE id = ?").get(id) as ExamRow | undefined;
}

export function findExamType(db: Db, id: string): ExamTypeRow | undefined {
  return stmt(db, "SELECT * FROM exam_types WHERE id = ?").get(id) as ExamTypeRow | undefined;
}

export function examTypesOf(db: Db, examId: string): ExamTypeRow[] {
  return stmt(db, "SELECT * FROM exam_types WHERE exam_id = ? ORDER BY position, id").all(examId) as ExamTypeRow[];
}

const PAPER_COLUMNS = `p.id, p.exam_type_id, p.subject_id, s.name AS subject_name, p.paper, p.instructions, p.position`;

export function papersOf(db: Db, examTypeId: string): SubjectPaperRow[] {
  return stmt(
    db,
    `SELECT ${PAPER_COLUMNS} FROM subject_papers p JOIN subjects s ON s.id = p.subject_id
     WHERE p.exam_type_id = ? ORDER BY p.position, p.id`,
  ).all(examTypeId) as SubjectPaperRow[];
}

export function findPaper(db: Db, id: string): SubjectPaperRow | undefined {
  return stmt(
    db,
    `SELECT ${PAPER_COLUMNS} FROM subject_papers p JOIN subjects s ON s.id = p.subject_id WHERE p.id = ?`,
  ).get(id) as SubjectPaperRow | undefined;
}

export function sectionsOf(db: Db, paperId: string): SectionRow[] {
  return stmt(db, "SELECT * FROM sections WHERE subject_paper_id = ? ORDER BY position, id").all(paperId) as SectionRow[];
}

export function questionsOf(db: Db, sectionId: string): QuestionRow[] {
  return stmt(db, "SELECT * FROM questions WHERE section_id = ? ORDER BY position, id").all(sectionId) as QuestionRow[];
}

export function countQuestions(db: Db, paperId: string): number {
  const row = stmt(
    db,
    `SELECT COUNT(*) AS n FROM questions q JOIN sections c ON c.id = q.section_id WHERE c.subject_paper_id = ?`,
  ).get(paperId) as { n: number };
  return row.n;
}

export function findQuestion(db: Db, id: string): QuestionRow | undefined {
  return stmt(db, "SELECT * FROM questions WHERE id = ?").get(id) as QuestionRow | undefined;
}

export function loadFullPaper(db: Db, paper: SubjectPaperRow): FullPaper {
  return {
    ...paper,
    sections: sectionsOf(db, paper.id).map((section) => ({ ...section, questions: questionsOf(db, section.id) })),
  };
}

/**
 * Question ids of every paper of an exam type. Papers do not change while they are sat, so the
 * set is kept per type; a save checks every answered id against it.
 */
export class QuestionIndex {
  private readonly byType = new Map<string, Set<string>>();
  constructor(private readonly db: Db) {}

  idsOfType(examTypeId: string): Set<string> {
    let ids = this.byType.get(examTypeId);
    if (!ids) {
      const rows = stmt(
        this.db,
        `SELECT q.id FROM questions q JOIN sections c ON c.id = q.section_id
         JOIN subject_papers p ON p.id = c.subject_paper_id WHERE p.exam_type_id = ?`,
      ).all(examTypeId) as { id: string }[];
      ids = new Set(rows.map((r) => r.id));
      this.byType.set(examTypeId, ids);
    }
    return ids;
  }

  /** Forget cached sets, after papers were edited. */
  clear(): void {
    this.byType.clear();
  }
}
