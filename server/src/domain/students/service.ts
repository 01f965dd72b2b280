import { randomUUID } from "node:crypto";
import type { Clock } from "../../clock.js";
import type { StoreSet, Stores } from "../../db/stores.js";
import type { StudentRow } from "./store.js";

export type { StudentRow, SchoolRow, ClassRow } from "./store.js";

export interface ExamPreferences {
  autoAdvance: boolean;
  askAboutAutoAdvance: boolean;
  skipTutorial: boolean;
}

export function preferencesOf(student: StudentRow): ExamPreferences {
  return {
    autoAdvance: student.auto_advance === 1,
    askAboutAutoAdvance: student.ask_about_auto_advance === 1,
    skipTutorial: student.has_seen_exam_guide === 1,
  };
}

/** A student's own record: preferences, the exam guide, and the class-less record of a walk-up candidate. */
export class StudentService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
  ) {}

  /** The name of the student's class in the school's education system, or null. */
  async className(student: StudentRow): Promise<string | null> {
    const cls = await this.stores.students.findClass(student.class_id);
    const school = await this.stores.students.findSchool(student.school_id);
    if (!cls || !school) return null;
    return (await this.stores.students.classNamesOf(school.education_system))?.[cls.class_index] ?? null;
  }

  /** Applies the fields present in `patch`; `skipTutorial` and the exam guide flag are one fact. */
  async updatePreferences(student: StudentRow, patch: Partial<ExamPreferences>): Promise<ExamPreferences> {
    const bit = (v: boolean | null | undefined) => (v == null ? null : v ? 1 : 0);
    await this.stores.students.setPreferences(student.id, {
      autoAdvance: bit(patch.autoAdvance),
      askAboutAutoAdvance: bit(patch.askAboutAutoAdvance),
      seenExamGuide: bit(patch.skipTutorial),
    });
    return preferencesOf((await this.stores.students.find(student.id))!);
  }

  async dismissExamGuide(student: StudentRow): Promise<StudentRow> {
    await this.stores.students.setPreferences(student.id, { autoAdvance: null, askAboutAutoAdvance: null, seenExamGuide: 1 });
    return (await this.stores.students.find(student.id))!;
  }

  /** A class-less student created for a redeemed exam code, inside the redemption's transaction. */
  async createExternalCandidate(tx: StoreSet, schoolId: string, firstName: string, lastName: string): Promise<StudentRow> {
    const id = randomUUID();
    await tx.students.insertExternal({
      id,
      schoolId,
      studentId: `EXT-${id.slice(0, 8).toUpperCase()}`,
      firstName,
      lastName,
      at: this.clock.now(),
    });
    return (await tx.students.find(id))!;
  }
}
