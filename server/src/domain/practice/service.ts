import { randomInt, randomUUID } from "node:crypto";
import { stmt, type Db } from "../../db/database.js";
import type { Clock } from "../../clock.js";
import { badInput, forbidden, notFound } from "../../errors.js";
import { findQuestion, type QuestionRow } from "../exams/catalog.js";
import { questionView } from "../exams/service.js";
import { parseJson } from "../exams/settings.js";
import { markQuestion, OBJECTIVE_TYPES } from "../grading/grade.js";
import { classNameOf, subjectsOf, type StudentRow } from "../students/service.js";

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

function studentSubject(db: Db, student: StudentRow, subjectId: string) {
  const subject = subjectsOf(db, student.id).find((s) => s.id === subjectId);
  if (!subject) throw forbidden("You can only practise subjects you are registered for.");
  return subject;
}

function shuffle<T>(list: T[]): T[] {
  const copy = [...list];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = randomInt(0, i + 1);
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

/** Compiles a practice paper from the school's question bank, leaving out questions reported faulty. */
export function generatePracticeExam(db: Db, clock: Clock, student: StudentRow, input: GenerateInput) {
  const subject = studentSubject(db, student, input.subjectId);
  if (!Number.isInteger(input.numberOfQuestions) || input.numberOfQuestions < MIN_QUESTIONS || input.numberOfQuestions > MAX_QUESTIONS) {
    throw badInput(`Number of questions must be between ${MIN_QUESTIONS} and ${MAX_QUESTIONS}.`);
  }
  const topics = (input.topics ?? []).map((t) => t.trim().toLowerCase()).filter(Boolean);
  if (topics.length > 50 || topics.some((t) => t.length > 100)) throw badInput("Too many or too long topics.");
  const className = input.classFilterName?.trim() || classNameOf(db, student);
  let pool = (stmt(
    db,
    "SELECT * FROM questions WHERE section_id IS NULL AND subject_id = ? AND flagged = 0 ORDER BY id",
  ).all(subject.id) as QuestionRow[]).filter((q) => OBJECTIVE_TYPES.has(q.question_type));
  if (className) pool = pool.filter((q) => q.class_name == null || q.class_name.toLowerCase() === className.toLowerCase());
  if (topics.length > 0) pool = pool.filter((q) => q.topic != null && topics.includes(q.topic.toLowerCase()));
  if (pool.length === 0) throw notFound("No practice questions match your choice. Try other topics or another class.");

  const chosen = shuffle(pool).slice(0, input.numberOfQuestions);
  // Remembered so that a report of a faulty practice question is taken only for one the student saw.
  const given = stmt(db, "INSERT OR REPLACE INTO practice_given (student_id, question_id, given_at) VALUES (?, ?, ?)");
  const now = clock.now();
  db.transaction(() => {
    for (const q of chosen) given.run(student.id, q.id, now);
  })();
  const paperId = `practice-${randomUUID()}`;
  const sectionId = `${paperId}-s1`;
  const time = input.timed
    ? chosen.reduce((n, q) => n + (OBJECTIVE_TYPES.has(q.question_type) ? SECS_PER_OBJECTIVE : SECS_PER_WRITTEN), 0)
    : UNTIMED_PRACTICE_SECS;
  return {
    examMeta: {
      name: `${subject.name} practice`,
      type: "Practice",
      practiceMode: true,
      practiceKind: "generated",
      subjectId: subject.id,
      timed: input.timed,
      time,
      initialTime: time,
    },
    questions: [
      {
        id: paperId,
        instructions: null,
        paper: "practice",
        subject,
        totalQuestions: chosen.length,
        sections: [
          {
            id: sectionId,
            name: "Practice",
            instructions: null,
            passage: null,
            passageImage: null,
            type: "MCQ",
            electiveAnswerCount: 0,
            questions: chosen.map((q) => ({ ...questionView(q), section: sectionId })),
          },
        ],
      },
    ],
  };
}

export interface ScoreInput {
  responses: { id: string; answer?: string | null }[];
  subjectId: string;
  timeTaken?: number | null;
}

/** Scores a generated practice against the bank; the answer key is revealed only here, after hand-in. */
export function scorePracticeExam(db: Db, student: StudentRow, input: ScoreInput) {
  const subject = studentSubject(db, student, input.subjectId);
  if (input.responses.length > MAX_QUESTIONS) throw badInput(`At most ${MAX_QUESTIONS} practice answers can be scored.`);
  let score = 0;
  let total = 0;
  const responses = input.responses.map((r) => {
    const q = findQuestion(db, r.id);
    if (!q || q.section_id != null || q.subject_id !== subject.id) throw badInput(`Unknown practice question: ${r.id}`);
    const answer = r.answer ?? null;
    const outcome = markQuestion(q, answer, undefined);
    score += outcome.score ?? 0;
    total += q.points;
    return {
      id: q.id,
      question: q.question,
      questionType: q.question_type,
      studentAnswer: answer,
      correctAnswer: q.correct_answer,
      isCorrect: outcome.isCorrect,
      explanation: q.explanation,
      points: q.points,
      options: parseJson<string[]>(q.options_json, []),
    };
  });
  return {
    grades: [
      {
        id: randomUUID(),
        attempts: 1,
        subject,
        percentage: total > 0 ? Math.round((score / total) * 10000) / 100 : 0,
        totalPoints: total,
        totalQuestions: responses.length,
      },
    ],
    responses,
    timeTaken: Math.max(0, input.timeTaken ?? 0),
  };
}
