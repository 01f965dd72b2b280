import type { ExamMeta, ExamResult, QuestionPaper, Responses, StudentRecord } from "../records/examRecords";
import {
  isExamMeta,
  isExamResult,
  isQuestionPaper,
  isResponses,
  isStudentRecord,
} from "../records/recordShapes";
import { SafeJSONParse, safeLocalStorage } from "../helpers/SafeJSONParse";

/** Local-storage keys the store mirrors; the other keys of the UI are owned by their screens. */
export const STORAGE_KEYS = {
  token: "token",
  student: "student",
  exam: "exam",
  time: "time",
  questions: "questions",
  responses: "responses",
  result: "result",
} as const;

/** Keys of the exam section, removed together when the exam in hand is dropped. */
export const EXAM_STORAGE_KEYS = [
  STORAGE_KEYS.exam,
  STORAGE_KEYS.questions,
  STORAGE_KEYS.responses,
  STORAGE_KEYS.result,
  STORAGE_KEYS.time,
] as const;

/** The persisted slots as read at start-up, each of its record's type. */
export interface StoredSlots {
  exam: ExamMeta;
  questions: QuestionPaper;
  responses: Responses;
  time: number;
  result: ExamResult;
  student: StudentRecord;
}

/** What each slot holds when nothing usable is stored: no exam, no paper, no answers, no result, no student. */
export const slotFallbacks = (): StoredSlots => ({ exam: {}, questions: [], responses: [], time: 0, result: {}, student: {} });

const isTime = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/**
 * Reads every persisted slot once. A missing key gives the slot's fallback; an unparsable value,
 * or one not of the slot's record shape (a list where an object belongs, a field of the wrong
 * type), is removed and gives the fallback.
 */
export function readStoredSlots(storage: Storage | undefined = safeLocalStorage()): StoredSlots {
  const fallbacks = slotFallbacks();
  const read = <K extends keyof StoredSlots>(key: K, accept: (value: unknown) => value is StoredSlots[K]) =>
    SafeJSONParse(STORAGE_KEYS[key], fallbacks[key], accept, storage);
  return {
    exam: read("exam", isExamMeta),
    questions: read("questions", isQuestionPaper),
    responses: read("responses", isResponses),
    time: read("time", isTime),
    result: read("result", isExamResult),
    student: read("student", isStudentRecord),
  };
}

let storageFullHandler: (() => void) | null = null;

/** Who is told when local storage has no room left (the store raises a notice, once). */
export function setStorageFullHandler(handler: (() => void) | null): void {
  storageFullHandler = handler;
}

/** Writes to the console and, for a full storage, tells the handler. Never throws. */
export function reportStorageFailure(key: string, error: unknown): void {
  console.error(`Could not store "${key}":`, error);
  if (error instanceof DOMException && (error.name === "QuotaExceededError" || error.code === 22)) {
    storageFullHandler?.();
  }
}

/**
 * Writes `value` as JSON under `key`; `undefined` removes the key (it reads back as the fallback).
 * Returns false when the write failed; a full or denied storage never breaks the caller.
 */
export function writeStored(key: string, value: unknown, storage: Storage | undefined = safeLocalStorage()): boolean {
  if (!storage) return false;
  try {
    if (value === undefined) storage.removeItem(key);
    else storage.setItem(key, JSON.stringify(value));
    return true;
  } catch (error) {
    reportStorageFailure(key, error);
    return false;
  }
}

/** Removes `keys`; failures are written to the console only. */
export function removeStored(keys: readonly string[], storage: Storage | undefined = safeLocalStorage()): void {
  if (!storage) return;
  for (const key of keys) {
    try {
      storage.removeItem(key);
    } catch (error) {
      console.error(`Could not remove "${key}":`, error);
    }
  }
}

/** The bearer token, or an empty text when none is stored. */
export function readToken(storage: Storage | undefined = safeLocalStorage()): string {
  try {
    return storage?.getItem(STORAGE_KEYS.token) ?? "";
  } catch {
    return "";
  }
}

/** Writes a plain-text value (the token is stored as written, not as JSON). */
export function writeStoredText(key: string, value: string, storage: Storage | undefined = safeLocalStorage()): void {
  try {
    storage?.setItem(key, value);
  } catch (error) {
    reportStorageFailure(key, error);
  }
}
