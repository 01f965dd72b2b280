import type { Services } from "./graphql/context.js";
import {
  examSettings,
  examTypeSettings,
  type ExamRow,
  type ExamTypeRow,
  type QuestionRow,
  type SectionRow,
  type SubjectPaperRow,
} from "./domain/exams/store.js";
import { parseJson, type ExamSettings } from "./domain/exams/settings.js";
import { closesInSecs } from "./domain/sessions/service.js";
import { lastTargetOf, responsesOf, type SessionRow } from "./domain/sessions/store.js";
import { briefingWaitSecs } from "./domain/exams/settings.js";
import type { StudentRow } from "./domain/students/store.js";
import type { PracticePaper, PracticeScore } from "./domain/practice/service.js";
import type { ResultRecord } from "./domain/results/service.js";
import { shapeGrade, shapeReview, type ReviewRow } from "./domain/grading/grade.js";
import { randomUUID } from "node:crypto";

/*
 * Rows shaped into the objects the API hands out: GraphQL answers, the live channel's rows and
 * the invigilator endpoint's. Only here are column names turned into field names, and only here
 * is it decided which columns leave the server. Costly fields are functions, computed only when
 * a client asks for them.
 */

/** The student record the client keeps after sign-in. */
export async function studentView(services: Services, student: StudentRow) {
  const { stores } = services;
  const cls = await stores.students.findClass(student.class_id);
  const school = (await stores.students.findSchool(student.school_id))!;
  return {
    id: student.id,
    studentId: student.student_id,
    firstName: student.first_name,
    lastName: student.last_name,
    image: student.image,
    isExternalCandidate: student.is_external === 1,
    hasSeenExamGuide: student.has_seen_exam_guide === 1,
    dob: student.dob,
    sex: student.sex,
    department: student.department,
    class: cls ? { section: cls.section, class: { id: cls.id, class: cls.class_index } } : null,
    subjects: () => stores.students.subjectsOf(student.id),
    school: {
      id: school.id,
      name: school.name,
      branding: { logo: school.logo },
      educationSystem: { name: school.education_system, classes: async () => (await stores.students.classNamesOf(school.education_system)) ?? [] },
      activeExam: async () => {
        const exam = await services.exams.activeExamFor(student);
        return exam ? examView(services, exam, student) : null;
      },
      activeEntranceExam: async () => {
        const exam = await services.exams.activeEntranceExamFor(student);
        return exam ? examView(services, exam, student) : null;
      },
    },
  };
}

/** Questions as the client sees them: never with the answer key. */
export function questionView(q: QuestionRow) {
  return {
    id: q.id,
    question: q.question,
    options: parseJson<string[] | null>(q.options_json, null),
    questionType: q.question_type,
    points: q.points,
    compulsory: q.compulsory === 1,
    section: q.section_id,
    difficulty: q.difficulty,
    image: q.image,
    topic: q.topic,
    video: q.video,
  };
}

export function sectionView(services: Services, s: SectionRow) {
  return {
    id: s.id,
    name: s.name,
    instructions: s.instructions,
    passage: s.passage,
    passageImage: s.passage_image,
    type: s.type,
    electiveAnswerCount: s.elective_answer_count,
    questions: async () => (await services.stores.catalog.questionsOf(s.id)).map(questionView),
  };
}

export function paperView(services: Services, p: SubjectPaperRow) {
  return {
    id: p.id,
    instructions: p.instructions,
    paper: p.paper,
    subject: { id: p.subject_id, name: p.subject_name },
    totalQuestions: () => services.stores.catalog.countQuestions(p.id),
    sections: async () => (await services.stores.catalog.sectionsOf(p.id)).map((s) => sectionView(services, s)),
  };
}

/**
 * A paper as the dashboard lists it: its subject papers by name and size only. Question text is
 * handed out by `examQuestions` alone, to a student holding a session on the paper.
 */
export function examTypeView(services: Services, t: ExamTypeRow) {
  const { catalog } = services.stores;
  return {
    id: t.id,
    type: t.type,
    isActive: t.is_active === 1,
    timeAllowed: t.time_allowed,
    settings: examTypeSettings(t),
    questions: async () =>
      (await catalog.papersOf(t.id)).map((p) => ({
        id: p.id,
        paper: p.paper,
        subject: { id: p.subject_id, name: p.subject_name },
        totalQuestions: () => catalog.countQuestions(p.id),
      })),
  };
}

/** An exam as `student` may see it: papers without question text, access lists reduced to the student. */
export async function examView(services: Services, exam: ExamRow, student: StudentRow) {
  return {
    id: exam.id,
    name: exam.name,
    instructions: exam.instructions,
    examCategory: exam.category,
    targetClass: exam.target_class,
    isFinalized: exam.is_finalized === 1,
    acceptResponses: exam.accept_responses === 1,
    cass: exam.cass_id ? { id: exam.cass_id, name: exam.cass_name ?? "" } : null,
    term: exam.term_id ? { id: exam.term_id, name: exam.term_name ?? "" } : null,
    settings: await services.exams.accessFor(examSettings(exam), student),
    types: async () => {
      const types = await services.stores.catalog.examTypesOf(exam.id);
      if (student.is_external !== 1) return types.map((t) => examTypeView(services, t));
      const own = new Set(await services.exams.candidateTypesOf(student, exam));
      return types.filter((t) => own.has(t.id)).map((t) => examTypeView(services, t));
    },
  };
}

/** Settings of an exam-code meta: only the groups a candidate's client reads. */
export function candidateSettings(settings: ExamSettings): ExamSettings {
  return { timing: settings.timing ?? null, behavior: settings.behavior ?? null, security: settings.security ?? null };
}

/** What a redeemed exam code hands the candidate's client: the paper it admits them to. */
export async function candidateExamMeta(services: Services, examTypeId: string) {
  const { catalog } = services.stores;
  const type = (await catalog.findExamType(examTypeId))!;
  const exam = (await catalog.findExam(type.exam_id))!;
  return {
    name: exam.name,
    instructions: exam.instructions,
    examId: exam.id,
    type: type.type,
    examTypeId: type.id,
    typeSettings: examTypeSettings(type),
    cass: exam.cass_id ? { id: exam.cass_id, name: exam.cass_name ?? "" } : null,
    term: exam.term_id ? { id: exam.term_id, name: exam.term_name ?? "" } : null,
    settings: candidateSettings(examSettings(exam)),
    questionIds: (await catalog.papersOf(type.id)).map((p) => p.id),
  };
}

/** What a session is, as both the client's view of it and an invigilator's live row show it. */
function sessionCore(session: SessionRow) {
  return {
    id: session.id,
    sessionId: session.id,
    studentId: session.student_id,
    examTypeId: session.exam_type_id,
    status: session.status,
    attemptNumber: session.attempt_number,
    timeAllowedSecs: session.time_allowed_secs,
    extraTimeSecs: session.extra_time_secs,
    timeUsedSecs: session.time_used_secs,
  };
}

/** The session as the client reads it. */
export function sessionView(services: Services, session: SessionRow) {
  const { stores } = services;
  const now = services.clock.now();
  const context = async () => {
    const exam = (await stores.catalog.findExam(session.exam_id))!;
    return { exam, settings: examSettings(exam), type: (await stores.catalog.findExamType(session.exam_type_id))! };
  };
  return {
    ...sessionCore(session),
    shuffleSeed: session.shuffle_seed,
    createdAt: new Date(session.created_at).toISOString(),
    violations: session.violations,
    responses: () => responsesOf(session),
    lastTarget: () => lastTargetOf(session),
    override: async () => {
      const row = await stores.sessions.findOverride(session.student_id, session.exam_type_id);
      return row
        ? {
            extraTime: row.extra_time,
            attemptLimit: row.attempt_limit,
            allowAccess: row.allow_access == null ? null : row.allow_access === 1,
          }
        : null;
    },
    minBriefingWaitSecs: async () => briefingWaitSecs((await context()).settings),
    briefingWaitRemainingSecs: async () => services.sessions.briefingWaitRemaining(session, (await context()).settings, now),
    closesInSecs: async () => {
      const { settings, type } = await context();
      return closesInSecs(settings, type, now);
    },
  };
}

/** The row of a session for the live channel and the invigilator endpoint: ids, status and time figures, never a name or an answer. */
export function liveRow(session: SessionRow) {
  return {
    ...sessionCore(session),
    questionsAnswered: session.questions_answered,
    totalQuestions: session.total_questions,
    violations: session.violations,
    updatedAt: new Date(session.updated_at).toISOString(),
  };
}

/** A generated practice as one subject paper of one section; its questions come without the answer key. */
export function practiceExamView(paper: PracticePaper) {
  const sectionId = `${paper.id}-s1`;
  return {
    examMeta: {
      name: `${paper.subject.name} practice`,
      type: "Practice",
      practiceMode: true,
      practiceKind: "generated",
      subjectId: paper.subject.id,
      timed: paper.timed,
      time: paper.time,
      initialTime: paper.time,
    },
    questions: [
      {
        id: paper.id,
        instructions: null,
        paper: "practice",
        subject: paper.subject,
        totalQuestions: paper.questions.length,
        sections: [
          {
            id: sectionId,
            name: "Practice",
            instructions: null,
            passage: null,
            passageImage: null,
            type: "MCQ",
            electiveAnswerCount: 0,
            questions: paper.questions.map((q) => ({ ...questionView(q), section: sectionId })),
          },
        ],
      },
    ],
  };
}

/** A scored practice, with the answer key and explanations: the student has handed it in. */
export function practiceScoreView(result: PracticeScore) {
  return {
    grades: [
      {
        id: randomUUID(),
        attempts: 1,
        subject: result.subject,
        percentage: result.total > 0 ? Math.round((result.score / result.total) * 10000) / 100 : 0,
        totalPoints: result.total,
        totalQuestions: result.marked.length,
      },
    ],
    responses: result.marked.map(({ question: q, answer, isCorrect }) => ({
      id: q.id,
      question: q.question,
      questionType: q.question_type,
      studentAnswer: answer,
      correctAnswer: q.correct_answer,
      isCorrect,
      explanation: q.explanation,
      points: q.points,
      options: parseJson<string[]>(q.options_json, []),
    })),
    timeTaken: result.timeTaken,
  };
}

const iso = (ms: number | null) => (ms == null ? null : new Date(ms).toISOString());

/** A result's grades, with their figures withheld where the exam does not release them. */
function gradesView(result: ResultRecord) {
  return result.grades.map((g) =>
    shapeGrade(
      {
        id: g.id,
        attempts: g.attempts,
        subjectId: g.subject_id,
        subjectName: g.subject_name,
        percentage: g.percentage,
        totalPoints: g.total_points,
        totalQuestions: g.total_questions,
      },
      result.release,
    ),
  );
}

function resultHeaderView({ session, exam, paperName, release }: ResultRecord) {
  return {
    sessionId: session.id,
    examName: exam.name,
    paperName,
    submittedAt: iso(session.submitted_at),
    released: release.released,
    releasesOn: iso(release.releasesOn),
  };
}

/** What `submitResponse` answers: grades and review as far as the exam releases them. */
export function submissionView(result: ResultRecord & { review: ReviewRow[] }) {
  return {
    grades: gradesView(result),
    review: shapeReview(result.review, result.release),
    timeTaken: result.session.time_taken_secs ?? result.session.time_used_secs,
  };
}

/** A line of the student's list of results: the overall percentage only once scores are released. */
export function resultSummaryView(result: ResultRecord) {
  const points = result.grades.reduce((n, g) => n + g.total_points, 0);
  const scored = result.grades.reduce((n, g) => n + g.score, 0);
  const visible = result.release.released && result.release.showScore && result.grades.length > 0;
  return {
    ...resultHeaderView(result),
    percentage: visible ? (points > 0 ? Math.round((scored / points) * 10000) / 100 : 0) : null,
  };
}

/** One result opened: the answer key stays hidden while `held`. */
export function resultDetailView(result: ResultRecord & { review: ReviewRow[]; held: boolean }) {
  return {
    ...resultHeaderView(result),
    showScore: result.release.showScore,
    showCorrectAnswers: result.held ? false : result.release.showCorrectAnswers,
    grades: gradesView(result),
    review: shapeReview(result.review, result.release),
  };
}
