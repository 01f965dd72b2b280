import type { FullPaper, QuestionRow } from "../exams/store.js";
import { flagOn, parseJson, type ExamSettings } from "../exams/settings.js";

export const OBJECTIVE_TYPES = new Set(["MCQ", "TRUE_FALSE"]);

/** True when an answer counts as given: a formula element with TeX, or any text once tags are dropped. */
export function isAnswered(answer: string | null | undefined): boolean {
  if (answer == null || answer === "") return false;
  const latex = /data-latex\s*=\s*"([^"]*)"/gi;
  for (let m = latex.exec(answer); m; m = latex.exec(answer)) {
    if (/\S/.test(m[1])) return true;
  }
  return answer.replace(/<[^>]*>/g, " ").replace(/&nbsp;|&#160;/gi, " ").trim() !== "";
}

const normalise = (text: string) => text.trim().replace(/\s+/g, " ");

export interface Mark {
  score: number;
  feedback: string | null;
}

export interface ReviewRow {
  id: string;
  subjectName: string;
  paper: string;
  sectionName: string | null;
  number: number;
  question: string;
  questionType: string;
  options: string[];
  studentAnswer: string | null;
  answered: boolean;
  correctAnswer: string | null;
  explanation: string | null;
  feedback: string | null;
  isCorrect: boolean | null;
  score: number | null;
  maxScore: number | null;
  pending: boolean;
}

export interface PaperGrade {
  paperId: string;
  subjectName: string;
  score: number;
  totalPoints: number;
  totalQuestions: number;
  percentage: number;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

/** Marks one question; written answers without a teacher's mark are pending. */
export function markQuestion(q: QuestionRow, answer: string | null, mark: Mark | undefined) {
  const answered = isAnswered(answer);
  if (OBJECTIVE_TYPES.has(q.question_type)) {
    const isCorrect = answered && q.correct_answer != null && normalise(answer!) === normalise(q.correct_answer);
    return { answered, isCorrect, score: isCorrect ? q.points : 0, pending: false };
  }
  if (mark) {
    const score = Math.max(0, Math.min(q.points, mark.score));
    return { answered, isCorrect: score >= q.points / 2, score, pending: false };
  }
  if (!answered) return { answered, isCorrect: false, score: 0, pending: false };
  return { answered, isCorrect: null, score: null, pending: true };
}

/**
 * Grades papers against the answers (by question id). Review items follow the papers' order and
 * carry each question's number within its section, from 1. In a section with an elective count k,
 * only the best k elective scores count and only the k largest elective marks are available;
 * pending answers score nothing until a teacher marks them.
 */
export function gradePapers(
  papers: FullPaper[],
  answers: Map<string, string | null>,
  marks: Map<string, Mark> = new Map(),
): { grades: PaperGrade[]; review: ReviewRow[] } {
  const grades: PaperGrade[] = [];
  const review: ReviewRow[] = [];
  for (const paper of papers) {
    let score = 0;
    let totalPoints = 0;
    let totalQuestions = 0;
    for (const section of paper.sections) {
      let number = 0;
      const electiveCount = Math.max(0, section.elective_answer_count ?? 0);
      const electiveScores: number[] = [];
      const electivePoints: number[] = [];
      for (const q of section.questions) {
        number += 1;
        const answer = answers.get(q.id) ?? null;
        const mark = marks.get(q.id);
        const outcome = markQuestion(q, answer, mark);
        const isElective = q.compulsory === 0 && electiveCount > 0;
        if (isElective) {
          electiveScores.push(outcome.score ?? 0);
          electivePoints.push(q.points);
        } else {
          score += outcome.score ?? 0;
          totalPoints += q.points;
          totalQuestions += 1;
        }
        review.push({
          id: q.id,
          subjectName: paper.subject_name,
          paper: paper.paper,
          sectionName: section.name,
          number,
          question: q.question,
          questionType: q.question_type,
          options: parseJson<string[]>(q.options_json, []),
          studentAnswer: answer,
          answered: outcome.answered,
          correctAnswer: q.correct_answer,
          explanation: q.explanation,
          feedback: mark?.feedback ?? null,
          isCorrect: outcome.isCorrect,
          score: outcome.score,
          maxScore: q.points,
          pending: outcome.pending,
        });
      }
      const counted = Math.min(electiveCount, electivePoints.length);
      const best = (list: number[]) => [...list].sort((a, b) => b - a).slice(0, counted).reduce((a, b) => a + b, 0);
      score += best(electiveScores);
      totalPoints += best(electivePoints);
      totalQuestions += counted;
    }
    grades.push({
      paperId: paper.id,
      subjectName: paper.subject_name,
      score: round2(score),
      totalPoints: round2(totalPoints),
      totalQuestions,
      percentage: totalPoints > 0 ? round2((score / totalPoints) * 100) : 0,
    });
  }
  return { grades, review };
}

export interface Release {
  released: boolean;
  releasesOn: number | null;
  showScore: boolean;
  showCorrectAnswers: boolean;
  showStudentAnswers: boolean;
}

/** What the exam's grading settings let the student see now. */
export function releaseOf(
  settings: ExamSettings,
  exam: { release_at: number | null; results_released: number },
  now: number,
): Release {
  const grading = settings.grading ?? {};
  const scheduled = grading.releaseMode === "SCHEDULED";
  const released = !scheduled || exam.results_released === 1 || (exam.release_at != null && now >= exam.release_at);
  return {
    released,
    releasesOn: scheduled && !released ? exam.release_at : null,
    showScore: flagOn(grading.showScore),
    showCorrectAnswers: flagOn(grading.showCorrectAnswers),
    showStudentAnswers: flagOn(grading.showStudentAnswers),
  };
}

export interface GradeView {
  id: string;
  attempts: number;
  subject: { id: string; name: string };
  percentage: number | null;
  totalPoints: number | null;
  totalQuestions: number | null;
}

/** Withholds the figures of a grade when scores are hidden or not released yet. */
export function shapeGrade(
  grade: { id: string; attempts: number; subjectId: string; subjectName: string; percentage: number; totalPoints: number; totalQuestions: number },
  release: Release,
): GradeView {
  const visible = release.released && release.showScore;
  return {
    id: grade.id,
    attempts: grade.attempts,
    subject: { id: grade.subjectId, name: grade.subjectName },
    percentage: visible ? grade.percentage : null,
    totalPoints: visible ? grade.totalPoints : null,
    totalQuestions: visible ? grade.totalQuestions : null,
  };
}

/** Leaves out of the review what the grading flags hide; nothing at all before release. */
export function shapeReview(review: ReviewRow[], release: Release): ReviewRow[] {
  if (!release.released) return [];
  return review.map((item) => ({
    ...item,
    studentAnswer: release.showStudentAnswers ? item.studentAnswer : null,
    correctAnswer: release.showCorrectAnswers ? item.correctAnswer : null,
    explanation: release.showCorrectAnswers ? item.explanation : null,
    feedback: release.showCorrectAnswers ? item.feedback : null,
    isCorrect: release.showCorrectAnswers ? item.isCorrect : null,
    score: release.showScore ? item.score : null,
    maxScore: release.showScore ? item.maxScore : null,
  }));
}
