import { randomInt, randomUUID } from "node:crypto";
import type { Clock } from "../../clock.js";
import type { Stores } from "../../db/stores.js";
import { badInput, forbidden, notFound } from "../../errors.js";
import type { QuestionRow } from "../exams/store.js";
import { markQuestion, OBJECTIVE_TYPES } from "../grading/grade.js";
import type { StudentService } from "../students/service.js";
import type { StudentRow } from "../students/store.js";

export const MIN_QUESTIONS = 1;
export const MAX_QUESTIONS = 100;
/** Seconds allowed per question in a timed practice; written questions take longer. */
const SECS_PER_OBJECTIVE = 60;
const SECS_PER_WRITTEN = 300;
/** An untimed practice still needs a clock; this one is long enough never to matter. */
export const UNTIMED_PRACTICE_SECS = 4 * 60 * 60;

export interface GenerateInput {
  subjectId: string;
  numberOfQuestions: number;
  timed: boolean;
  topics?: string[] | null;
  classFilterName?: string | null;
}

export interface ScoreInput {
  responses: { id: string; answer?: string | null }[];
  subjectId: string;
  timeTaken?: number | null;
}

function shuffle<T>(list: T[]): T[] {
  const copy = [...list];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = randomInt(0, i + 1);
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

/** A practice paper compiled for a student. */
export interface PracticePaper {
  id: string;
  subject: { id: string; name: string };
  questions: QuestionRow[];
  timed: boolean;
  /** Seconds allowed. */
  time: number;
}

/** A scored practice: every question with the student's answer, and the totals. */
export interface PracticeScore {
  subject: { id: string; name: string };
  marked: { question: QuestionRow; answer: string | null; isCorrect: boolean | null }[];
  score: number;
  total: number;
  timeTaken: number;
}

/** Practice papers from the school's question bank, and their scoring. */
export class PracticeService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    private readonly students: StudentService,
  ) {}

  private async studentSubject(student: StudentRow, subjectId: string) {
    const subject = (await this.stores.students.subjectsOf(student.id)).find((s) => s.id === subjectId);
    if (!subject) throw forbidden("You can only practise subjects you are registered for.");
    return subject;
  }

  /** Compiles a practice paper from the school's question bank, leaving out questions reported faulty. */
  async generate(student: StudentRow, input: GenerateInput): Promise<PracticePaper> {
    const subject = await this.studentSubject(student, input.subjectId);
    if (!Number.isInteger(input.numberOfQuestions) || input.numberOfQuestions < MIN_QUESTIONS || input.numberOfQuestions > MAX_QUESTIONS) {
      throw badInput(`Number of questions must be between ${MIN_QUESTIONS} and ${MAX_QUESTIONS}.`);
    }
    const topics = (input.topics ?? []).map((t) => t.trim().toLowerCase()).filter(Boolean);
    if (topics.length > 50 || topics.some((t) => t.length > 100)) throw badInput("Too many or too long topics.");
    const className = input.classFilterName?.trim() || (await this.students.className(student));
    let pool = (await this.stores.catalog.practicePool(subject.id)).filter((q) => OBJECTIVE_TYPES.has(q.question_type));
    if (className) pool = pool.filter((q) => q.class_name == null || q.class_name.toLowerCase() === className.toLowerCase());
    if (topics.length > 0) pool = pool.filter((q) => q.topic != null && topics.includes(q.topic.toLowerCase()));
    if (pool.length === 0) throw notFound("No practice questions match your choice. Try other topics or another class.");

    const chosen = shuffle(pool).slice(0, input.numberOfQuestions);
    // Remembered so that a report of a faulty practice question is taken only for one the student saw.
    const now = this.clock.now();
    await this.stores.transaction((tx) => tx.students.recordPracticeGiven(student.id, chosen.map((q) => q.id), now));
    const time = input.timed
      ? chosen.reduce((n, q) => n + (OBJECTIVE_TYPES.has(q.question_type) ? SECS_PER_OBJECTIVE : SECS_PER_WRITTEN), 0)
      : UNTIMED_PRACTICE_SECS;
    return { id: `practice-${randomUUID()}`, subject, questions: chosen, timed: input.timed, time };
  }

  /** Scores a generated practice against the bank; the answer key is revealed only here, after hand-in. */
  async score(student: StudentRow, input: ScoreInput): Promise<PracticeScore> {
    const subject = await this.studentSubject(student, input.subjectId);
    if (input.responses.length > MAX_QUESTIONS) throw badInput(`At most ${MAX_QUESTIONS} practice answers can be scored.`);
    let score = 0;
    let total = 0;
    const marked: PracticeScore["marked"] = [];
    for (const r of input.responses) {
      const q = await this.stores.catalog.findQuestion(r.id);
      if (!q || q.section_id != null || q.subject_id !== subject.id) throw badInput(`Unknown practice question: ${r.id}`);
      const answer = r.answer ?? null;
      const outcome = markQuestion(q, answer, undefined);
      score += outcome.score ?? 0;
      total += q.points;
      marked.push({ question: q, answer, isCorrect: outcome.isCorrect });
    }
    return { subject, marked, score, total, timeTaken: Math.max(0, input.timeTaken ?? 0) };
  }
}
