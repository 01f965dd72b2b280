import { randomInt, randomUUID } from "node:crypto";
import { GraphQLError } from "graphql";
import type { Clock } from "../../clock.js";
import type { StoreSet, Stores } from "../../db/stores.js";
import { badInput, conflict, forbidden, notFound } from "../../errors.js";
import { examSettings, type ExamRow, type ExamTypeRow, type FullPaper, type QuestionIndex, type SubjectPaperRow } from "../exams/store.js";
import { attemptLimit, briefingWaitSecs, flagOn, type ExamSettings } from "../exams/settings.js";
import { gradePapers, isAnswered } from "../grading/grade.js";
import type { StudentRow } from "../students/store.js";
import type { AnswerFile } from "./answerFile.js";
import {
  HANDED_IN_STATUSES,
  OPEN_STATUSES,
  responsesOf,
  type LockedSessionRow,
  type Position,
  type ResponseEntry,
  type SavedAnswers,
  type SessionRow,
  type SessionStatus,
} from "./store.js";

/** Limits on what one save may carry; a paper of a few hundred essays stays far inside them. */
export const MAX_RESPONSES = 5000;
export const MAX_ANSWER_CHARS = 256 * 1024;
const MAX_ID_CHARS = 128;
const MAX_EXTENSION_SECS = 6 * 60 * 60;

export type HandInCause = "student" | "invigilator" | "violation" | "time" | "file";

/** Rules of time the server applies by its own clock; tests and operators may change them. */
export interface SessionPolicy {
  /**
   * Seconds after an invigilator or the violation limit ended a session during which the
   * student's own hand-in is still taken, so the answers typed since the last save are not lost.
   * The review stays held until this has passed.
   */
  lateHandInSecs: number;
  /** Seconds past the allowed time or the closing time still accepted, for a client a little behind. */
  clockGraceSecs: number;
  /** The server's own clock; switched off only to measure what it costs. */
  serverClock: boolean;
}

export const DEFAULT_SESSION_POLICY: SessionPolicy = { lateHandInSecs: 120, clockGraceSecs: 60, serverClock: true };

/** A refusal that must not undo what the transaction did before it (a hand-in by the clock). */
class AfterCommit {
  constructor(
    readonly session: SessionRow,
    readonly error: GraphQLError,
  ) {}
}

/** A save older than the stored one: the session is as it was, and nothing is announced. */
class Kept {
  constructor(readonly session: SessionRow) {}
}

/**
 * What a committed change did: "progress" for a save (answers, time used, position: never the
 * status, so never a paper's statistics), "change" for everything else.
 */
export type ChangeKind = "progress" | "change";

const TIME_OVER = "The time for this exam is over: your saved answers have been handed in.";

export interface SaveInput {
  sessionId: string;
  responses: ResponseEntry[];
  timeUsedSecs?: number | null;
  questionsAnswered?: number | null;
  totalQuestions?: number | null;
  lastTarget?: Position | null;
}

export interface SubmitInput {
  sessionId: string;
  responses: { question: string; answers: ResponseEntry[][] }[];
  cass?: string | null;
  student: string;
  term?: string | null;
  timeTaken?: number | null;
}

export interface StartInput {
  exam: string;
  examType: string;
  student: string;
  school?: string | null;
}

/** Why an invigilator's action was refused; the endpoint that carries it chooses how to say so. */
export type RefusalKind = "not-found" | "not-allowed" | "conflict" | "bad-input";

/** Thrown by the invigilator actions. */
export class InvigilatorRefusal extends Error {
  constructor(
    readonly kind: RefusalKind,
    message: string,
  ) {
    super(message);
    this.name = "InvigilatorRefusal";
  }
}

const secondsUntil = (instant: number, now: number) => Math.max(0, Math.ceil((instant - now) / 1000));

/**
 * Owns the life of exam sessions: every rule a client only explains is enforced here, and every
 * change of a session is handed to `onChange` for the live channel once it is committed.
 */
export class SessionService {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    private readonly questionIndex: QuestionIndex,
    private readonly onChange: (session: SessionRow, kind: ChangeKind) => void = () => {},
    readonly policy: SessionPolicy = DEFAULT_SESSION_POLICY,
  ) {}

  // ------------------------------------------------------------------ the server's clock

  /**
   * The instant after which the session takes nothing more (grace not included): the allowed
   * plus extra time counted from the begin without the pauses, or the paper's closing time if
   * that comes first. Null before the begin, or for a paper without a time limit or a close.
   */
  deadlineOf(session: SessionRow, closesAt: number | null, now: number): number | null {
    if (session.began_at == null) return null;
    const pausedMs = session.paused_ms + (session.paused_at != null ? Math.max(0, now - session.paused_at) : 0);
    const allowed = session.time_allowed_secs + session.extra_time_secs;
    const byTime = allowed > 0 ? session.began_at + pausedMs + allowed * 1000 : Infinity;
    const end = Math.min(byTime, closesAt ?? Infinity);
    return Number.isFinite(end) ? end : null;
  }

  /** Whether an open session has run out of time by the server's clock, grace included. */
  private async timedOut(db: StoreSet, session: SessionRow, now: number): Promise<boolean> {
    if (!this.policy.serverClock || !OPEN_STATUSES.has(session.status)) return false;
    const closesAt =
      "type_closes_at" in session
        ? (session as LockedSessionRow).type_closes_at
        : ((await db.catalog.findExamType(session.exam_type_id))?.closes_at ?? null);
    const deadline = this.deadlineOf(session, closesAt, now);
    return deadline != null && now > deadline + this.policy.clockGraceSecs * 1000;
  }

  /** Hands in a session whose time is over with its saved answers; runs inside the caller's transaction. */
  private async closeIfTimedOut(tx: StoreSet, session: SessionRow, now: number): Promise<SessionRow> {
    if (!(await this.timedOut(tx, session, now))) return session;
    await this.handIn(tx, session, responsesOf(session), "time", "SUBMITTED", null);
    return (await tx.sessions.find(session.id))!;
  }

  /**
   * Hands in every open session whose time is over, for students who went away without their
   * client doing it. Returns how many were handed in.
   */
  async sweepTimedOut(): Promise<number> {
    if (!this.policy.serverClock) return 0;
    const now = this.clock.now();
    const open = await this.stores.sessions.openBegun();
    const closed: SessionRow[] = [];
    for (const candidate of open) {
      if (!(await this.timedOut(this.stores, candidate, now))) continue;
      // Looked at again under the row's lock: another process's sweep may have handed it in
      // since it was read, and then this one has nothing to do.
      const handedIn = await this.stores.transaction(async (tx) => {
        const locked = (await tx.sessions.lock(candidate.id))!;
        const after = await this.closeIfTimedOut(tx, locked, now);
        return after === locked ? null : after;
      });
      if (handedIn) closed.push(handedIn);
    }
    for (const session of closed) this.onChange(session, "change");
    return closed.length;
  }

  /**
   * Whether the student may still hand in a session the server ended (invigilator or violation
   * limit): only within the late hand-in window, and never once they handed in themselves.
   */
  lateHandInOpen(session: SessionRow, now: number): boolean {
    return (
      HANDED_IN_STATUSES.has(session.status) &&
      session.student_handed_in === 0 &&
      (session.handed_in_by === "invigilator" || session.handed_in_by === "violation") &&
      session.submitted_at != null &&
      now <= session.submitted_at + this.policy.lateHandInSecs * 1000
    );
  }

  /**
   * Runs `work` in a transaction and announces what it committed as `kind`; an `AfterCommit`
   * refusal (a hand-in by the clock, always a "change") is thrown once what came before it is
   * kept, and a `Kept` session is returned without announcing anything.
   */
  private async commitThenRefuse(
    work: (tx: StoreSet) => Promise<SessionRow | AfterCommit | Kept>,
    kind: ChangeKind = "change",
  ): Promise<SessionRow> {
    const outcome = await this.stores.transaction(work);
    if (outcome instanceof Kept) return outcome.session;
    this.onChange(outcome instanceof AfterCommit ? outcome.session : outcome, outcome instanceof AfterCommit ? "change" : kind);
    if (outcome instanceof AfterCommit) throw outcome.error;
    return outcome;
  }

  // ------------------------------------------------------------------ reads

  /** Seconds the student must still read the briefing before the session may begin. */
  briefingWaitRemaining(session: SessionRow, settings: ExamSettings, now: number): number {
    if (session.status !== "NOT_STARTED") return 0;
    return secondsUntil(session.created_at + briefingWaitSecs(settings) * 1000, now);
  }

  async existing(student: StudentRow, input: { examType: string; student: string }): Promise<SessionRow | null> {
    const examTypeId = input.examType;
    if (input.student !== student.id) throw forbidden("You can only look up your own exam sessions.");
    const type = await this.stores.catalog.findExamType(examTypeId);
    const exam = type && (await this.stores.catalog.findExam(type.exam_id));
    if (!type || !exam || exam.school_id !== student.school_id) throw notFound("Exam paper not found.");
    const latest = await this.stores.sessions.latest(student.id, examTypeId);
    return latest ? this.settle(latest) : null;
  }

  /** The session as it stands by the server's clock: handed in first if its time is over. */
  private async settle(session: SessionRow): Promise<SessionRow> {
    const now = this.clock.now();
    if (!(await this.timedOut(this.stores, session, now))) return session;
    const closed = await this.stores.transaction(async (tx) => this.closeIfTimedOut(tx, (await tx.sessions.lock(session.id))!, now));
    this.onChange(closed, "change");
    return closed;
  }

  /** The session of `student`, or NOT_FOUND: another student's session is never disclosed. */
  async ownSession(student: StudentRow, sessionId: string): Promise<SessionRow> {
    return this.ownSessionIn(this.stores, student, sessionId);
  }

  /** `ownSession` inside a transaction that is about to change it. */
  private async ownSessionIn(db: StoreSet, student: StudentRow, sessionId: string): Promise<SessionRow> {
    const session = db === this.stores ? await db.sessions.find(sessionId) : await db.sessions.lock(sessionId);
    if (!session || session.student_id !== student.id) throw notFound("Exam session not found.");
    return session;
  }

  /** Subject papers the student sits on a paper: all for candidates and entrance exams, else their subjects'. */
  async papersFor(db: StoreSet, student: StudentRow, exam: ExamRow, examTypeId: string): Promise<SubjectPaperRow[]> {
    const papers = await db.catalog.papersOf(examTypeId);
    if (student.is_external === 1 || exam.category === "ENTRANCE") return papers;
    const subjects = new Set((await db.students.subjectsOf(student.id)).map((s) => s.id));
    return papers.filter((p) => subjects.has(p.subject_id));
  }

  // ------------------------------------------------------------------ start and begin

  async start(student: StudentRow, input: StartInput): Promise<SessionRow> {
    if (input.student !== student.id) throw forbidden("You can only start your own exam session.");
    if (input.school != null && input.school !== student.school_id) throw forbidden("This exam is not for your school.");
    const exam = await this.stores.catalog.findExam(input.exam);
    if (!exam || exam.school_id !== student.school_id) throw notFound("Exam not found.");
    const type = await this.stores.catalog.findExamType(input.examType);
    if (!type || type.exam_id !== exam.id) throw notFound("Exam paper not found.");

    const before = await this.stores.sessions.latest(student.id, type.id);
    if (before) await this.settle(before);
    const session = await this.stores.transaction(async (tx) => {
      const now = this.clock.now();
      const settings = examSettings(exam);
      const override = await tx.sessions.findOverride(student.id, type.id);
      // Taken under the student's row lock, so two starts at once cannot both make an attempt.
      await tx.students.lock(student.id);
      const latest = await tx.sessions.latest(student.id, type.id);
      await this.checkAccess(tx, student, exam, type, settings, override?.allow_access ?? null, now);

      if (latest && OPEN_STATUSES.has(latest.status)) {
        // A resume: the client counts time afresh from the figures it is about to receive.
        await tx.sessions.rebaseTimeUsed(latest.id, now);
        return (await tx.sessions.find(latest.id))!;
      }

      const timing = settings.timing ?? {};
      if (type.opens_at != null && timing.lateEntryAllowed !== true) {
        const grace = Math.max(0, timing.lateEntryGracePeriod ?? 0) * 60_000;
        if (now > type.opens_at + grace) throw forbidden("Late entry to this paper is not allowed.");
      }
      const used = latest?.attempt_number ?? 0;
      const limit = attemptLimit(settings, override?.attempt_limit);
      if (used >= limit) {
        throw forbidden(
          limit === 1
            ? "You have already used your only attempt at this paper."
            : `You have already used all ${limit} attempts at this paper.`,
        );
      }
      const papers = await this.papersFor(tx, student, exam, type.id);
      if (papers.length === 0) {
        throw forbidden(
          "You are not currently registered for any subjects under this paper type. Please contact your school administrator.",
        );
      }
      let total = 0;
      for (const p of papers) total += await tx.catalog.countQuestions(p.id);
      const id = randomUUID();
      await tx.sessions.insert({
        id,
        studentId: student.id,
        examId: exam.id,
        examTypeId: type.id,
        attemptNumber: used + 1,
        shuffleSeed: randomInt(1, 2 ** 31 - 1),
        timeAllowedSecs: type.time_allowed,
        extraTimeSecs: Math.max(0, override?.extra_time ?? 0),
        totalQuestions: total,
        at: now,
      });
      return (await tx.sessions.find(id))!;
    });
    this.onChange(session, "change");
    return session;
  }

  /** The access rules of an exam, in the order the dashboard explains them. */
  private async checkAccess(
    db: StoreSet,
    student: StudentRow,
    exam: ExamRow,
    type: ExamTypeRow,
    settings: ExamSettings,
    allowAccess: number | null,
    now: number,
  ): Promise<void> {
    if (allowAccess === 0) {
      throw forbidden("Your access to this paper has been withdrawn. Please speak to your invigilator.");
    }
    if (!exam.is_active || !exam.accept_responses) throw forbidden("This exam is not accepting responses.");
    if (!type.is_active) throw forbidden("This paper is not open.");
    if (type.opens_at != null && now < type.opens_at) {
      throw forbidden(`This paper opens at ${new Date(type.opens_at).toISOString()}.`);
    }
    if (type.closes_at != null && now >= type.closes_at) throw forbidden("This paper has closed.");
    // An invigilator's explicit grant lifts the school's lists for this student.
    if (allowAccess === 1) return;

    const access = settings.access ?? {};
    const has = (list: { id: string }[] | undefined, id: string | null) => (list ?? []).some((e) => e.id === id);
    if (has(access.excludedStudents, student.id)) {
      throw forbidden("Your school has removed you from the list of students taking this exam. Please speak to your invigilator.");
    }
    if (student.is_external === 1) {
      // A walk-up candidate was authorised for exactly the paper of their code.
      if (!(await db.auth.candidateExamTypes(student.id)).includes(type.id)) {
        throw forbidden("Your exam code is for a different paper.");
      }
    } else {
      if ((access.allowedStudents?.length ?? 0) > 0 && !has(access.allowedStudents, student.id)) {
        throw forbidden("You are not on the list of students registered for this exam. Please speak to your invigilator.");
      }
      if ((access.allowedClasses?.length ?? 0) > 0 && !has(access.allowedClasses, (await db.students.findClass(student.class_id))?.id ?? null)) {
        throw forbidden("This exam is not for your class.");
      }
    }
    if (access.requireApproval === true) {
      if (!(await db.catalog.isApproved(exam.id, student.id))) throw forbidden("Your school has not yet approved you for this exam. Please speak to your invigilator.");
    }
    if (access.restrictIfFeesOwed === true && student.fees_owed === 1) {
      throw forbidden("You cannot sit this exam while school fees are outstanding. Please contact your school office.");
    }
  }

  async begin(student: StudentRow, sessionId: string): Promise<SessionRow> {
    await this.settle(await this.ownSession(student, sessionId));
    const session = await this.stores.transaction(async (tx) => {
      const current = await this.ownSessionIn(tx, student, sessionId);
      if (HANDED_IN_STATUSES.has(current.status)) throw conflict("This exam session has already been handed in.");
      const exam = (await tx.catalog.findExam(current.exam_id))!;
      const type = (await tx.catalog.findExamType(current.exam_type_id))!;
      const settings = examSettings(exam);
      const now = this.clock.now();
      if (type.closes_at != null && now >= type.closes_at) throw forbidden("This paper has closed.");
      if (current.status === "NOT_STARTED") {
        const waitSecs = this.briefingWaitRemaining(current, settings, now);
        if (waitSecs > 0) {
          throw new GraphQLError(`Please read the briefing: you can begin in ${waitSecs} seconds.`, {
            extensions: { code: "FORBIDDEN", reason: "BRIEFING_WAIT", waitSecs },
          });
        }
        await tx.sessions.markBegun(current.id, now);
      } else {
        await tx.sessions.rebaseTimeUsed(current.id, now);
      }
      return (await tx.sessions.find(current.id))!;
    });
    this.onChange(session, "change");
    return session;
  }

  // ------------------------------------------------------------------ save

  private async validateResponses(examTypeId: string, responses: ResponseEntry[]): Promise<void> {
    if (responses.length > MAX_RESPONSES) throw badInput(`Too many responses: at most ${MAX_RESPONSES} may be saved.`);
    const known = await this.questionIndex.idsOfType(examTypeId);
    for (const entry of responses) {
      if (entry.id.length > MAX_ID_CHARS || entry.subjectId.length > MAX_ID_CHARS || entry.sectionId.length > MAX_ID_CHARS) {
        throw badInput("A response carries an id that is too long.");
      }
      if (!known.has(entry.id)) throw badInput(`Unknown question id in responses: ${entry.id}`);
      if (entry.answer != null && entry.answer.length > MAX_ANSWER_CHARS) {
        throw badInput(`The answer to question ${entry.id} is too long (at most ${MAX_ANSWER_CHARS} characters).`);
      }
    }
  }

  async save(student: StudentRow, input: SaveInput): Promise<SessionRow> {
    const whole = (n: number | null | undefined, what: string) => {
      if (n != null && n < 0) throw badInput(`${what} cannot be negative.`);
      return n ?? null;
    };
    const timeUsed = whole(input.timeUsedSecs, "timeUsedSecs");
    const answered = whole(input.questionsAnswered, "questionsAnswered");
    const total = whole(input.totalQuestions, "totalQuestions");
    const target = input.lastTarget ?? null;
    if (target && (target.subject < 0 || target.section < 0 || target.question < 0)) {
      throw badInput("lastTarget cannot hold a negative index.");
    }

    const responsesJson = JSON.stringify(
      input.responses.map(({ subjectId, sectionId, id, answer }) => ({ subjectId, sectionId, id, answer: answer ?? null })),
    );
    const saved = (at: number): SavedAnswers => ({
      responsesJson,
      timeUsedSecs: timeUsed,
      questionsAnswered: answered ?? input.responses.filter((r) => isAnswered(r.answer)).length,
      totalQuestions: total,
      lastTargetJson: target ? JSON.stringify({ subject: target.subject, section: target.section, question: target.question }) : null,
      at,
    });

    const stored = await this.saveWhileActive(student, input, saved);
    if (stored) {
      this.onChange(stored, "progress");
      return stored;
    }
    return this.commitThenRefuse(async (tx) => {
      const now = this.clock.now();
      const found = await this.ownSessionIn(tx, student, input.sessionId);
      const current = await this.closeIfTimedOut(tx, found, now);
      if (current !== found) return new AfterCommit(current, conflict(TIME_OVER));
      if (HANDED_IN_STATUSES.has(current.status)) {
        throw conflict("This exam has already been handed in, so answers can no longer be saved.");
      }
      if (current.status === "PAUSED") {
        throw conflict("Your invigilator has paused this exam, so answers cannot be saved until it resumes.");
      }
      if (current.status !== "ACTIVE") throw conflict("This exam has not begun yet, so answers cannot be saved.");
      await this.validateResponses(current.exam_type_id, input.responses);
      // A save older than the stored one is answered like any other: the server holds all it
      // carried and more, which is what a client needs to hear (it only reads the id).
      return (await tx.sessions.saveAnswers(current.id, saved(now))) ?? new Kept(current);
    }, "progress");
  }

  /**
   * The save of an ACTIVE session in time, which is nearly every save, as two statements and no
   * transaction: the session is read as it stands, and the save is written by one UPDATE that
   * takes effect only if the session is still ACTIVE. That is enough for the checks made on the
   * read to hold when the UPDATE runs: only a change of status ends a session or stops its clock,
   * and what else may happen meanwhile (a pause and a resume, extra time) only moves its end
   * later. Where the database is a server, every statement is a trip there and back, and a
   * transaction would add two more and hold a connection of the pool across all of them.
   *
   * Null when the save was not stored: the session is not the student's, not ACTIVE, out of
   * time, or changed since it was read, or the save is older than the stored one. The caller
   * then saves under the session's lock, which finds out which and answers accordingly.
   */
  private async saveWhileActive(
    student: StudentRow,
    input: SaveInput,
    saved: (at: number) => SavedAnswers,
  ): Promise<SessionRow | null> {
    const now = this.clock.now();
    const found = await this.stores.sessions.findWithClosingTime(input.sessionId);
    if (!found || found.student_id !== student.id || found.status !== "ACTIVE") return null;
    if (await this.timedOut(this.stores, found, now)) return null;
    await this.validateResponses(found.exam_type_id, input.responses);
    return (await this.stores.sessions.saveAnswers(found.id, saved(now))) ?? null;
  }

  // ------------------------------------------------------------------ hand-in

  /** Grades the session from `responses` and records the hand-in; runs inside the caller's transaction. */
  private async handIn(
    tx: StoreSet,
    session: SessionRow,
    responses: ResponseEntry[],
    cause: HandInCause,
    status: SessionStatus,
    timeTaken: number | null,
  ): Promise<void> {
    const exam = (await tx.catalog.findExam(session.exam_id))!;
    const student = (await tx.students.find(session.student_id))!;
    const papers: FullPaper[] = [];
    for (const p of await this.papersFor(tx, student, exam, session.exam_type_id)) papers.push(await tx.catalog.loadFullPaper(p));
    const answers = new Map(responses.map((r) => [r.id, r.answer ?? null] as const));
    const { grades } = gradePapers(papers, answers, await tx.sessions.marksOf(session.id));
    const used = timeTaken == null ? session.time_used_secs : Math.max(session.time_used_secs, session.used_base_secs + timeTaken);
    await tx.sessions.recordHandIn(session, {
      status,
      responsesJson: JSON.stringify(responses),
      questionsAnswered: responses.filter((r) => isAnswered(r.answer)).length,
      cause,
      // A file of the student's answers is the student's own hand-in, brought by an invigilator.
      studentHandedIn: cause === "student" || cause === "file",
      timeUsedSecs: used,
      grades,
      at: this.clock.now(),
    });
  }

  /**
   * The student's hand-in. A session an invigilator or the violation limit already ended is
   * accepted once more within the late hand-in window, so the answers typed since its last save
   * are not lost; after that window, as after the student's own hand-in, it is refused.
   */
  async submit(student: StudentRow, input: SubmitInput): Promise<SessionRow> {
    if (input.student !== student.id) throw forbidden("You can only hand in your own exam.");
    if (input.timeTaken != null && input.timeTaken < 0) throw badInput("timeTaken cannot be negative.");
    return this.commitThenRefuse(async (tx) => {
      const now = this.clock.now();
      const found = await this.ownSessionIn(tx, student, input.sessionId);
      const current = await this.closeIfTimedOut(tx, found, now);
      if (current !== found) return new AfterCommit(current, conflict(TIME_OVER));
      if (current.status === "NOT_STARTED") throw conflict("This exam has not begun yet, so it cannot be handed in.");
      if (HANDED_IN_STATUSES.has(current.status) && current.student_handed_in === 1) {
        throw conflict("This exam has already been handed in.");
      }
      if (HANDED_IN_STATUSES.has(current.status) && !this.lateHandInOpen(current, now)) {
        throw conflict("This exam was handed in for you, and the time for sending your last answers has passed.");
      }
      const exam = (await tx.catalog.findExam(current.exam_id))!;
      if (input.cass != null && input.cass !== exam.cass_id) throw badInput(`Unknown assessment component: ${input.cass}`);
      if (input.term != null && input.term !== exam.term_id) throw badInput(`Unknown term: ${input.term}`);
      const paperIds = new Set((await tx.catalog.papersOf(current.exam_type_id)).map((p) => p.id));
      for (const group of input.responses) {
        if (!paperIds.has(group.question)) throw badInput(`Unknown subject paper in responses: ${group.question}`);
      }
      const flat = input.responses.flatMap((group) => group.answers.flat());
      await this.validateResponses(current.exam_type_id, flat);
      const status: SessionStatus = current.status === "FLAGGED" ? "FLAGGED" : "SUBMITTED";
      await this.handIn(tx, current, flat, "student", status, input.timeTaken ?? null);
      return (await tx.sessions.find(current.id))!;
    });
  }

  async reportViolation(student: StudentRow, input: { sessionId: string; type: string }): Promise<{ violations: number; autoSubmitted: boolean }> {
    const { sessionId, type } = input;
    let autoSubmitted = false;
    const session = await this.commitThenRefuse(async (tx) => {
      const now = this.clock.now();
      const found = await this.ownSessionIn(tx, student, sessionId);
      const current = await this.closeIfTimedOut(tx, found, now);
      if (current !== found) return new AfterCommit(current, conflict(TIME_OVER));
      if (HANDED_IN_STATUSES.has(current.status)) throw conflict("This exam has already been handed in.");
      await tx.sessions.addViolation(current.id, type, now);
      const counted = (await tx.sessions.find(current.id))!;
      const security = examSettings((await tx.catalog.findExam(current.exam_id))!).security ?? {};
      const limit = security.maxViolations ?? 0;
      if (limit > 0 && counted.violations >= limit) {
        autoSubmitted = security.autoSubmitOnViolation === true;
        await this.handIn(tx, counted, responsesOf(counted), "violation", autoSubmitted ? "SUBMITTED" : "FLAGGED", null);
      }
      return (await tx.sessions.find(current.id))!;
    });
    return { violations: session.violations, autoSubmitted };
  }

  // ------------------------------------------------------------------ invigilator

  private async invigilate(
    sessionId: string,
    change: (tx: StoreSet, session: SessionRow, settings: ExamSettings, now: number) => Promise<void>,
  ): Promise<SessionRow> {
    const session = await this.stores.transaction(async (tx) => {
      const current = await tx.sessions.lock(sessionId);
      if (!current) throw new InvigilatorRefusal("not-found", `No exam session ${sessionId}.`);
      const settings = examSettings((await tx.catalog.findExam(current.exam_id))!);
      await change(tx, current, settings, this.clock.now());
      return (await tx.sessions.find(sessionId))!;
    });
    this.onChange(session, "change");
    return session;
  }

  async pause(sessionId: string): Promise<SessionRow> {
    return this.invigilate(sessionId, async (tx, s, settings, now) => {
      if (!flagOn(settings.monitoring?.allowPause)) throw new InvigilatorRefusal("not-allowed", "This exam does not allow pausing.");
      if (s.status !== "ACTIVE") throw new InvigilatorRefusal("conflict", `Only an ACTIVE session can be paused; this one is ${s.status}.`);
      await tx.sessions.pause(s.id, now);
    });
  }

  async resume(sessionId: string): Promise<SessionRow> {
    return this.invigilate(sessionId, async (tx, s, settings, now) => {
      if (!flagOn(settings.monitoring?.allowResume)) throw new InvigilatorRefusal("not-allowed", "This exam does not allow resuming.");
      if (s.status !== "PAUSED") throw new InvigilatorRefusal("conflict", `Only a PAUSED session can be resumed; this one is ${s.status}.`);
      await tx.sessions.resume(s.id, now);
    });
  }

  /** Adds `seconds` to the session's running total of extra time. */
  async extend(sessionId: string, seconds: number): Promise<SessionRow> {
    if (!Number.isInteger(seconds) || seconds <= 0 || seconds > MAX_EXTENSION_SECS) {
      throw new InvigilatorRefusal("bad-input", `An extension is a whole number of seconds from 1 to ${MAX_EXTENSION_SECS}.`);
    }
    return this.invigilate(sessionId, async (tx, s, settings, now) => {
      if (!flagOn(settings.monitoring?.allowTimeExtension)) throw new InvigilatorRefusal("not-allowed", "This exam does not allow time extensions.");
      if (HANDED_IN_STATUSES.has(s.status)) throw new InvigilatorRefusal("conflict", `The session is already ${s.status}.`);
      await tx.sessions.addExtraTime(s.id, seconds, now);
    });
  }

  /** Ends the session for the student ("SUBMITTED") or for review ("FLAGGED"), grading the saved answers. */
  async forceEnd(sessionId: string, status: "SUBMITTED" | "FLAGGED"): Promise<SessionRow> {
    return this.invigilate(sessionId, async (tx, s, settings) => {
      if (!flagOn(settings.monitoring?.allowForceSubmit)) throw new InvigilatorRefusal("not-allowed", "This exam does not allow force-submitting.");
      if (HANDED_IN_STATUSES.has(s.status)) throw new InvigilatorRefusal("conflict", `The session is already ${s.status}.`);
      await this.handIn(tx, s, responsesOf(s), "invigilator", status, null);
    });
  }

  /**
   * Signs the session's student out everywhere; the session itself runs on, so the client asks for
   * the password again and carries on where it was.
   */
  async revokeSignIns(sessionId: string): Promise<{ session: SessionRow; revoked: number }> {
    const session = await this.stores.sessions.find(sessionId);
    if (!session) throw new InvigilatorRefusal("not-found", `No exam session ${sessionId}.`);
    return { session, revoked: await this.stores.auth.deleteTokensOf(session.student_id) };
  }

  /**
   * Applies the answers a student's client saved to a file while the server was away, as that
   * session's last save and its hand-in. The file must name a session of `examTypeId` held by the
   * student it names, and must not be older than what the server holds: its time used, counted as
   * a save's, may not fall below the session's.
   */
  async importAnswerFile(examTypeId: string, file: AnswerFile): Promise<SessionRow> {
    const session = await this.stores.transaction(async (tx) => {
      const current = await tx.sessions.lock(file.sessionId);
      if (!current || current.exam_type_id !== examTypeId || file.examTypeId !== examTypeId) {
        throw new InvigilatorRefusal("conflict", `The file is for no session of paper ${examTypeId}.`);
      }
      if (current.student_id !== file.student.id) {
        throw new InvigilatorRefusal("conflict", "The file names another student than its session's.");
      }
      if (current.status === "NOT_STARTED") throw new InvigilatorRefusal("conflict", "The session of this file was never begun.");
      const fileUsed = current.used_base_secs + file.timeUsedSecs;
      if (fileUsed < current.time_used_secs) {
        throw new InvigilatorRefusal(
          "conflict",
          `The file is older than what the server holds (${fileUsed} s used against the server's ${current.time_used_secs} s).`,
        );
      }
      try {
        await this.validateResponses(current.exam_type_id, file.responses);
      } catch (error) {
        throw new InvigilatorRefusal("bad-input", error instanceof Error ? error.message : String(error));
      }
      await this.handIn(tx, current, file.responses, "file", current.status === "FLAGGED" ? "FLAGGED" : "SUBMITTED", Math.max(file.timeTaken, file.timeUsedSecs));
      return (await tx.sessions.find(current.id))!;
    });
    this.onChange(session, "change");
    return session;
  }

  listForType(examTypeId: string): Promise<SessionRow[]> {
    return this.stores.sessions.listForType(examTypeId);
  }
}

/** Seconds until a fixed-duration paper closes for everyone; null when the paper runs on each student's clock. */
export function closesInSecs(settings: ExamSettings, type: ExamTypeRow, now: number): number | null {
  if (settings.timing?.durationMode !== "FIXED" || type.closes_at == null) return null;
  return secondsUntil(type.closes_at, now);
}
