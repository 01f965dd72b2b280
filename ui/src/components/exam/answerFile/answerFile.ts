// What a student's answers look like in a file kept while the exam server cannot be reached, and
// when that file is offered. Pure: the host seals and writes the text; the school's server opens it.
import type { ExamMeta, Responses, StudentRecord } from "../../../records/examRecords";
import { flattenResponses } from "../../../records/responses";
import { secondsUsed } from "../submission/savePayload";

/** The kind and version of the file; the school's server refuses any other. */
export const ANSWER_FILE_FORMAT = "tav-cbt-answers";
export const ANSWER_FILE_VERSION = 1;

/** How long the exam server must have been unreachable before the file is offered (5 minutes). */
export const SERVER_AWAY_OFFER_MS = 5 * 60 * 1000;

export type AnswerFileStudent = Pick<StudentRecord, "id" | "studentId" | "firstName" | "lastName">;

/**
 * The file's JSON text: the session, the paper, the student, every response as a save carries it,
 * the times as a save and a hand-in count them, and the computer's clock when written (for people
 * reading it; the server never compares it). Null without a session to hand in.
 */
export function buildAnswerFileText(args: {
  meta: ExamMeta;
  student: AnswerFileStudent;
  responses: Responses;
  timeLeft: number | null | undefined;
  lastSyncedAt: number | null | undefined;
  now: Date;
}): string | null {
  const { meta, student, responses, timeLeft, lastSyncedAt, now } = args;
  if (!meta.sessionId || !meta.examTypeId || !student.id || responses.length === 0) return null;
  const used = Math.max(0, secondsUsed(meta, timeLeft));
  return JSON.stringify({
    format: ANSWER_FILE_FORMAT,
    version: ANSWER_FILE_VERSION,
    sessionId: meta.sessionId,
    examTypeId: meta.examTypeId,
    examId: meta.examId ?? null,
    exam: meta.name ?? null,
    paper: meta.type ?? null,
    student: {
      id: student.id,
      studentId: student.studentId ?? null,
      firstName: student.firstName ?? null,
      lastName: student.lastName ?? null,
    },
    responses: flattenResponses(responses),
    timeUsedSecs: used,
    timeTaken: used,
    timeLeftSecs: typeof timeLeft === "number" ? timeLeft : null,
    lastSavedAt: typeof lastSyncedAt === "number" ? new Date(lastSyncedAt).toISOString() : null,
    writtenAt: now.toISOString(),
  });
}

/** A plain file name naming the student and the paper: letters, digits, '-' and '_' only, then ".cbtanswers". */
export function answerFileName(student: AnswerFileStudent, meta: ExamMeta): string {
  const plain = (text: string | null | undefined) =>
    (text ?? "")
      .normalize("NFKD")
      .replace(/[^A-Za-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "")
      .slice(0, 40);
  const parts = ["answers", plain(student.studentId) || plain(`${student.firstName ?? ""} ${student.lastName ?? ""}`), plain(meta.type)];
  return `${parts.filter(Boolean).join("_")}.cbtanswers`;
}

/**
 * Whether to offer the file: once the hand-in has failed for good, or once the exam server has
 * been unreachable for `SERVER_AWAY_OFFER_MS` without a break.
 */
export function answerFileOffered(args: { handInFailedForGood: boolean; serverAwayLong: boolean }): boolean {
  return args.handInFailedForGood || args.serverAwayLong;
}

export type AnswerFileSaved = { saved: true; path: string } | { saved: false };

/** The host's answer to a save: the path written, or "cancelled"; throws on anything else. */
export function parseAnswerFileSaved(value: unknown): AnswerFileSaved {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : null;
  if (record?.saved === false) return { saved: false };
  if (record?.saved === true && typeof record.path === "string" && record.path !== "") return { saved: true, path: record.path };
  throw new Error("the host answered the save with something that is not a saved file");
}
