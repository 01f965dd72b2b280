import { randomUUID } from "node:crypto";
import type { Db } from "../db/database.js";
import type { ExamSettings, ExamTypeSettings } from "../domain/exams/settings.js";
import { newExamCode, sha256 } from "../domain/auth/passwords.js";

/**
 * Chained builders for seed data, shared by the demo, the tests and the load benchmark. Each
 * call inserts at once and returns the builder of what it created, so a fixture reads top-down.
 */
export class SeedBuilder {
  constructor(
    readonly db: Db,
    private readonly now: number = Date.now(),
  ) {}

  educationSystem(name: string, classes: string[]): this {
    this.db.prepare("INSERT OR REPLACE INTO education_systems (name, classes_json) VALUES (?, ?)").run(name, JSON.stringify(classes));
    return this;
  }

  school(fields: { id?: string; name: string; logo?: string | null; educationSystem: string }): SchoolSeed {
    const id = fields.id ?? randomUUID();
    this.db.prepare("INSERT INTO schools (id, name, logo, education_system) VALUES (?, ?, ?, ?)").run(
      id,
      fields.name,
      fields.logo ?? null,
      fields.educationSystem,
    );
    return new SchoolSeed(this.db, id, this.now);
  }
}

export interface StudentFields {
  id?: string;
  studentId: string;
  passwordHash: string | null;
  firstName: string;
  lastName: string;
  classId?: string | null;
  subjects?: string[];
  image?: string | null;
  dob?: string | null;
  sex?: string | null;
  department?: string | null;
  hasSeenExamGuide?: boolean;
  feesOwed?: boolean;
}

export class SchoolSeed {
  constructor(
    readonly db: Db,
    readonly id: string,
    private readonly now: number,
  ) {}

  schoolClass(fields: { id?: string; classIndex: number; section?: string | null }): string {
    const id = fields.id ?? randomUUID();
    this.db.prepare("INSERT INTO classes (id, school_id, class_index, section) VALUES (?, ?, ?, ?)").run(
      id,
      this.id,
      fields.classIndex,
      fields.section ?? null,
    );
    return id;
  }

  subject(fields: { id?: string; name: string }): string {
    const id = fields.id ?? randomUUID();
    this.db.prepare("INSERT INTO subjects (id, school_id, name) VALUES (?, ?, ?)").run(id, this.id, fields.name);
    return id;
  }

  student(f: StudentFields): string {
    const id = f.id ?? randomUUID();
    this.db
      .prepare(
        `INSERT INTO students (id, school_id, student_id, password_hash, first_name, last_name, image, dob, sex, department,
           class_id, has_seen_exam_guide, fees_owed, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(id, this.id, f.studentId, f.passwordHash, f.firstName, f.lastName, f.image ?? null, f.dob ?? null, f.sex ?? null,
        f.department ?? null, f.classId ?? null, f.hasSeenExamGuide ? 1 : 0, f.feesOwed ? 1 : 0, this.now);
    for (const subject of f.subjects ?? []) {
      this.db.prepare("INSERT INTO student_subjects (student_id, subject_id) VALUES (?, ?)").run(id, subject);
    }
    return id;
  }

  exam(fields: {
    id?: string;
    name: string;
    instructions?: string | null;
    category?: "REGULAR" | "ENTRANCE";
    targetClass?: string | null;
    cass?: { id: string; name: string } | null;
    term?: { id: string; name: string } | null;
    isActive?: boolean;
    acceptResponses?: boolean;
    settings: ExamSettings;
    releaseAt?: number | null;
    resultsReleased?: boolean;
    createdAt?: number;
  }): ExamSeed {
    const id = fields.id ?? randomUUID();
    this.db
      .prepare(
        `INSERT INTO exams (id, school_id, name, instructions, category, target_class, cass_id, cass_name, term_id, term_name,
           is_active, accept_responses, settings_json, release_at, results_released, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(id, this.id, fields.name, fields.instructions ?? null, fields.category ?? "REGULAR", fields.targetClass ?? null,
        fields.cass?.id ?? null, fields.cass?.name ?? null, fields.term?.id ?? null, fields.term?.name ?? null,
        fields.isActive === false ? 0 : 1, fields.acceptResponses === false ? 0 : 1, JSON.stringify(fields.settings),
        fields.releaseAt ?? null, fields.resultsReleased ? 1 : 0, fields.createdAt ?? this.now);
    return new ExamSeed(this.db, id);
  }

  /** A question-bank question for practice. */
  bankQuestion(fields: BankQuestionFields): string {
    return insertQuestion(this.db, { ...fields, sectionId: null, compulsory: true, position: 0 });
  }
}

export interface QuestionFields {
  id?: string;
  question: string;
  questionType?: string;
  options?: string[] | null;
  correctAnswer?: string | null;
  explanation?: string | null;
  points?: number;
  compulsory?: boolean;
  difficulty?: string | null;
  image?: string | null;
  topic?: string | null;
  video?: string | null;
}

export interface BankQuestionFields extends QuestionFields {
  subjectId: string;
  className?: string | null;
}

function insertQuestion(
  db: Db,
  f: QuestionFields & { subjectId: string; sectionId: string | null; className?: string | null; position: number },
): string {
  const id = f.id ?? randomUUID();
  db.prepare(
    `INSERT INTO questions (id, section_id, subject_id, question, options_json, question_type, points, compulsory, difficulty,
       image, topic, video, correct_answer, explanation, class_name, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(id, f.sectionId, f.subjectId, f.question, f.options ? JSON.stringify(f.options) : null, f.questionType ?? "MCQ",
    f.points ?? 1, f.compulsory === false ? 0 : 1, f.difficulty ?? null, f.image ?? null, f.topic ?? null, f.video ?? null,
    f.correctAnswer ?? null, f.explanation ?? null, f.className ?? null, f.position);
  return id;
}

export class ExamSeed {
  private typeCount = 0;
  constructor(
    readonly db: Db,
    readonly id: string,
  ) {}

  type(fields: {
    id?: string;
    type: string;
    timeAllowed: number;
    settings?: ExamTypeSettings | null;
    isActive?: boolean;
    opensAt?: number | null;
    closesAt?: number | null;
  }): TypeSeed {
    const id = fields.id ?? randomUUID();
    this.db
      .prepare(
        `INSERT INTO exam_types (id, exam_id, type, time_allowed, is_active, position, settings_json, opens_at, closes_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(id, this.id, fields.type, fields.timeAllowed, fields.isActive === false ? 0 : 1, this.typeCount++,
        fields.settings ? JSON.stringify(fields.settings) : null, fields.opensAt ?? null, fields.closesAt ?? null);
    return new TypeSeed(this.db, id);
  }

  approve(studentId: string): this {
    this.db.prepare("INSERT INTO exam_approvals (exam_id, student_id) VALUES (?, ?)").run(this.id, studentId);
    return this;
  }
}

export class TypeSeed {
  private paperCount = 0;
  constructor(
    readonly db: Db,
    readonly id: string,
  ) {}

  paper(fields: { id?: string; subjectId: string; paper: string; instructions?: string | null }): PaperSeed {
    const id = fields.id ?? randomUUID();
    this.db
      .prepare("INSERT INTO subject_papers (id, exam_type_id, subject_id, paper, instructions, position) VALUES (?, ?, ?, ?, ?, ?)")
      .run(id, this.id, fields.subjectId, fields.paper, fields.instructions ?? null, this.paperCount++);
    return new PaperSeed(this.db, id, fields.subjectId);
  }

  /**
   * An exam code of the caller's choosing, for demo and test data only: a readable code can be
   * guessed. Real codes come from `newCode`.
   */
  code(code: string): this {
    this.db.prepare("INSERT INTO exam_codes (code_hash, exam_type_id) VALUES (?, ?)").run(sha256(code.toUpperCase()), this.id);
    return this;
  }

  /** A new exam code of 65 random bits for a walk-up candidate; only its hash is stored. */
  newCode(): string {
    const code = newExamCode();
    this.code(code);
    return code;
  }

  override(studentId: string, fields: { extraTime?: number | null; attemptLimit?: number | null; allowAccess?: boolean | null }): this {
    this.db
      .prepare("INSERT INTO session_overrides (student_id, exam_type_id, extra_time, attempt_limit, allow_access) VALUES (?, ?, ?, ?, ?)")
      .run(studentId, this.id, fields.extraTime ?? null, fields.attemptLimit ?? null,
        fields.allowAccess == null ? null : fields.allowAccess ? 1 : 0);
    return this;
  }
}

export class PaperSeed {
  private sectionCount = 0;
  constructor(
    readonly db: Db,
    readonly id: string,
    readonly subjectId: string,
  ) {}

  section(fields: {
    id?: string;
    name?: string | null;
    instructions?: string | null;
    passage?: string | null;
    passageImage?: string | null;
    type?: string;
    electiveAnswerCount?: number | null;
    questions: QuestionFields[];
  }): string {
    const id = fields.id ?? randomUUID();
    this.db
      .prepare(
        `INSERT INTO sections (id, subject_paper_id, name, instructions, passage, passage_image, type, elective_answer_count, position)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(id, this.id, fields.name ?? null, fields.instructions ?? null, fields.passage ?? null, fields.passageImage ?? null,
        fields.type ?? "MCQ", fields.electiveAnswerCount ?? null, this.sectionCount++);
    fields.questions.forEach((q, position) => insertQuestion(this.db, { ...q, subjectId: this.subjectId, sectionId: id, position }));
    return id;
  }
}
