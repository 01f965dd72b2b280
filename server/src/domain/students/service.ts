import { randomUUID } from "node:crypto";
import { stmt, type Db } from "../../db/database.js";
import type { Clock } from "../../clock.js";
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

export interface ExamPreferences {
  autoAdvance: boolean;
  askAboutAutoAdvance: boolean;
  skipTutorial: boolean;
}

export function findStudent(db: Db, id: string): StudentRow | undefined {
  return stmt(db, "SELECT * FROM students WHERE id = ?").get(id) as StudentRow | undefined;
}

export function findStudentByStudentId(db: Db, studentId: string): StudentRow | undefined {
  return stmt(db, "SELECT * FROM students WHERE student_id = ?").get(studentId) as StudentRow | undefined;
}

export function findSchool(db: Db, id: string): SchoolRow | undefined {
  return stmt(db, "SELECT * FROM schools WHERE id = ?").get(id) as SchoolRow | undefined;
}

export function findClass(db: Db, id: string | null): ClassRow | undefined {
  if (id == null) return undefined;
  return stmt(db, "SELECT * FROM classes WHERE id = ?").get(id) as ClassRow | undefined;
}

export function subjectsOf(db: Db, studentId: string): { id: string; name: string }[] {
  return stmt(
    db,
    `SELECT s.id, s.name FROM student_subjects ss JOIN subjects s ON s.id = ss.subject_id
     WHERE ss.student_id = ? ORDER BY s.name`,
  ).all(studentId) as { id: string; name: string }[];
}

export function classNamesOf(db: Db, system: string): string[] | undefined {
  const row = stmt(db, "SELECT classes_json FROM education_systems WHERE name = ?").get(system) as
    | { classes_json: string }
    | undefined;
  return row ? parseJson<string[]>(row.classes_json, []) : undefined;
}

/** The name of the student's class in the school's education system, or null. */
export function classNameOf(db: Db, student: StudentRow): string | null {
  const cls = findClass(db, student.class_id);
  const school = findSchool(db, student.school_id);
  if (!cls || !school) return null;
  return classNamesOf(db, school.education_system)?.[cls.class_index] ?? null;
}

export function preferencesOf(student: StudentRow): ExamPreferences {
  return {
    autoAdvance: student.auto_advance === 1,
    askAboutAutoAdvance: student.ask_about_auto_advance === 1,
    skipTutorial: student.has_seen_exam_guide === 1,
  };
}

/** Applies the fields present in `patch`; `skipTutorial` and the exam guide flag are one fact. */
export function updatePreferences(db: Db, studentId: string, patch: Partial<ExamPreferences>): ExamPreferences {
  const bit = (v: boolean | null | undefined) => (v == null ? null : v ? 1 : 0);
  stmt(
    db,
    `UPDATE students SET
       auto_advance = COALESCE(?, auto_advance),
       ask_about_auto_advance = COALESCE(?, ask_about_auto_advance),
       has_seen_exam_guide = COALESCE(?, has_seen_exam_guide)
     WHERE id = ?`,
  ).run(bit(patch.autoAdvance), bit(patch.askAboutAutoAdvance), bit(patch.skipTutorial), studentId);
  return preferencesOf(findStudent(db, studentId)!);
}

export function dismissExamGuide(db: Db, studentId: string): StudentRow {
  stmt(db, "UPDATE students SET has_seen_exam_guide = 1 WHERE id = ?").run(studentId);
  return findStudent(db, studentId)!;
}

/** A class-less student created for a redeemed exam code. */
export function createExternalCandidate(
  db: Db,
  clock: Clock,
  schoolId: string,
  firstName: string,
  lastName: string,
): StudentRow {
  const id = randomUUID();
  const studentId = `EXT-${id.slice(0, 8).toUpperCase()}`;
  stmt(
    db,
    `INSERT INTO students (id, school_id, student_id, first_name, last_name, is_external, created_at)
     VALUES (?, ?, ?, ?, ?, 1, ?)`,
  ).run(id, schoolId, studentId, firstName, lastName, clock.now());
  return findStudent(db, id)!;
}
