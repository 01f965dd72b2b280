import { stmt, type Db } from "../../db/database.js";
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
  constructor(private readonly db: Db) {}

  find(id: string): StudentRow | undefined {
    return stmt(this.db, "SELECT * FROM students WHERE id = ?").get(id) as StudentRow | undefined;
  }

  findByStudentId(studentId: string): StudentRow | undefined {
    return stmt(this.db, "SELECT * FROM students WHERE student_id = ?").get(studentId) as StudentRow | undefined;
  }

  findSchool(id: string): SchoolRow | undefined {
    return stmt(this.db, "SELECT * FROM schools WHERE id = ?").get(id) as SchoolRow | undefined;
  }

  findClass(id: string | null): ClassRow | undefined {
    if (id == null) return undefined;
    return stmt(this.db, "SELECT * FROM classes WHERE id = ?").get(id) as ClassRow | undefined;
  }

  subjectsOf(studentId: string): { id: string; name: string }[] {
    return stmt(
      this.db,
      `SELECT s.id, s.name FROM student_subjects ss JOIN subjects s ON s.id = ss.subject_id
       WHERE ss.student_id = ? ORDER BY s.name`,
    ).all(studentId) as { id: string; name: string }[];
  }

  /** The class names of an education system, or undefined for an unknown system. */
  classNamesOf(system: string): string[] | undefined {
    const row = stmt(this.db, "SELECT classes_json FROM education_systems WHERE name = ?").get(system) as
      | { classes_json: string }
      | undefined;
    return row ? parseJson<string[]>(row.classes_json, []) : undefined;
  }

  setPreferences(studentId: string, bits: PreferenceBits): void {
    stmt(
      this.db,
      `UPDATE students SET
         auto_advance = COALESCE(?, auto_advance),
         ask_about_auto_advance = COALESCE(?, ask_about_auto_advance),
         has_seen_exam_guide = COALESCE(?, has_seen_exam_guide)
       WHERE id = ?`,
    ).run(bits.autoAdvance, bits.askAboutAutoAdvance, bits.seenExamGuide, studentId);
  }

  insertExternal(row: { id: string; schoolId: string; studentId: string; firstName: string; lastName: string; at: number }): void {
    stmt(
      this.db,
      `INSERT INTO students (id, school_id, student_id, first_name, last_name, is_external, created_at)
       VALUES (?, ?, ?, ?, ?, 1, ?)`,
    ).run(row.id, row.schoolId, row.studentId, row.firstName, row.lastName, row.at);
  }

  /** Remembers practice questions handed to the student; a report of one is taken only then. */
  recordPracticeGiven(studentId: string, questionIds: string[], at: number): void {
    const given = stmt(this.db, "INSERT OR REPLACE INTO practice_given (student_id, question_id, given_at) VALUES (?, ?, ?)");
    for (const id of questionIds) given.run(studentId, id, at);
  }

  wasGivenPractice(studentId: string, questionId: string): boolean {
    return stmt(this.db, "SELECT 1 FROM practice_given WHERE student_id = ? AND question_id = ?").get(studentId, questionId) !== undefined;
  }
}
