import type { Sql } from "../../db/sql.js";
import { parseJson } from "../exams/settings.js";

export interface StudentRow {
  id: string;
  school_id: string;
  student_id: string;
  password_hash: string | null;
  first_name: string;
  last_name: string;
  image: string | null;
  dob: string | null;
  sex: string | null;
  department: string | null;
  class_id: string | null;
  is_external: number;
  has_seen_exam_guide: number;
  fees_owed: number;
  auto_advance: number;
  ask_about_auto_advance: number;
}

export interface SchoolRow {
  id: string;
  name: string;
  logo: string | null;
  education_system: string;
}

export interface ClassRow {
  id: string;
  school_id: string;
  class_index: number;
  section: string | null;
}

/** Bits of the student row that preferences set; null leaves a bit as it is. */
export interface PreferenceBits {
  autoAdvance: number | null;
  askAboutAutoAdvance: number | null;
  seenExamGuide: number | null;
}

/** Students, their schools, classes and subjects, and the practice questions they were given. */
export class StudentStore {
  constructor(private readonly sql: Sql) {}

  async find(id: string): Promise<StudentRow | undefined> {
    return this.sql.get<StudentRow>("SELECT * FROM students WHERE id = ?", [id]);
  }

  /** Holds the student's row until the transaction ends, where the engine locks rows. */
  async lock(id: string): Promise<void> {
    await this.sql.get(`SELECT id FROM students WHERE id = ?${this.sql.forUpdate}`, [id]);
  }

  async findByStudentId(studentId: string): Promise<StudentRow | undefined> {
    return this.sql.get<StudentRow>("SELECT * FROM students WHERE student_id = ?", [studentId]);
  }

  async findSchool(id: string): Promise<SchoolRow | undefined> {
    return this.sql.get<SchoolRow>("SELECT * FROM schools WHERE id = ?", [id]);
  }

  async findClass(id: string | null): Promise<ClassRow | undefined> {
    if (id == null) return undefined;
    return this.sql.get<ClassRow>("SELECT * FROM classes WHERE id = ?", [id]);
  }

  async subjectsOf(studentId: string): Promise<{ id: string; name: string }[]> {
    return this.sql.all<{ id: string; name: string }>(
      `SELECT s.id, s.name FROM student_subjects ss JOIN subjects s ON s.id = ss.subject_id
       WHERE ss.student_id = ? ORDER BY s.name`,
      [studentId],
    );
  }

  /** The class names of an education system, or undefined for an unknown system. */
  async classNamesOf(system: string): Promise<string[] | undefined> {
    const row = await this.sql.get<{ classes_json: string }>("SELECT classes_json FROM education_systems WHERE name = ?", [system]);
    return row ? parseJson<string[]>(row.classes_json, []) : undefined;
  }

  async setPreferences(studentId: string, bits: PreferenceBits): Promise<void> {
    await this.sql.run(`UPDATE students SET
         auto_advance = COALESCE(?, auto_advance),
         ask_about_auto_advance = COALESCE(?, ask_about_auto_advance),
         has_seen_exam_guide = COALESCE(?, has_seen_exam_guide)
       WHERE id = ?`, [bits.autoAdvance, bits.askAboutAutoAdvance, bits.seenExamGuide, studentId]);
  }

  async insertExternal(row: { id: string; schoolId: string; studentId: string; firstName: string; lastName: string; at: number }): Promise<void> {
    await this.sql.run(`INSERT INTO students (id, school_id, student_id, first_name, last_name, is_external, created_at)
       VALUES (?, ?, ?, ?, ?, 1, ?)`, [row.id, row.schoolId, row.studentId, row.firstName, row.lastName, row.at]);
  }

  /** Remembers practice questions handed to the student; a report of one is taken only then. */
  async recordPracticeGiven(studentId: string, questionIds: string[], at: number): Promise<void> {
    for (const id of questionIds) {
      await this.sql.run(
        `INSERT INTO practice_given (student_id, question_id, given_at) VALUES (?, ?, ?)
         ON CONFLICT (student_id, question_id) DO UPDATE SET given_at = excluded.given_at`,
        [studentId, id, at],
      );
    }
  }

  async wasGivenPractice(studentId: string, questionId: string): Promise<boolean> {
    return (await this.sql.get("SELECT 1 FROM practice_given WHERE student_id = ? AND question_id = ?", [studentId, questionId])) !== undefined;
  }
}
