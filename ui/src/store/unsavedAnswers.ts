// Answers no successful save has carried yet, kept per session so that a restart (a crash, a power
// cut, a window closed while the server was unreachable) cannot lose them: the briefing puts them
// back over the server's copy when the same session returns.
//
// This module is the record's only owner; nothing else reads or writes its key. The store's
// actions drive it:
//   setResponse      the answer is noted at once, before the dispatch returns
//   answersSaved     the answers that save carried leave it (unless changed again since)
//   handedIn         the whole record goes: the server holds the paper
//   resetExam        the dropped exam's record goes, so it never comes back over another visit
// and two intents read it: `restoreUnsavedAnswers` (the briefing, over the server's copy) and
// `markUnsavedAnswersOwed` (the exam screen, for answers an earlier visit could not save). At
// start-up `createAppStore` lays it over the stored responses with `withUnsavedAnswers`.
import type { Dispatch, Middleware, UnknownAction } from "@reduxjs/toolkit";
import type { Responses } from "../records/examRecords";
import { safeLocalStorage } from "../helpers/SafeJSONParse";
import { answersSaved, handedIn, resetExam, setDirty, setResponse, setResponses, type ExamState } from "./ExamStore";
import { reportStorageFailure } from "./persistence";

/** Local-storage key of a session's unsaved answers: a JSON object from question id to answer. */
export const unsavedAnswersKey = (sessionId: string) => `unsavedAnswers:${sessionId}`;

type AnswerMap = Record<string, string | null>;

/** The unsaved answers of `sessionId`; an unreadable value is removed and reads as none. */
export function readUnsavedAnswers(sessionId: string, storage: Storage | undefined = safeLocalStorage()): AnswerMap {
  const key = unsavedAnswersKey(sessionId);
  try {
    const text = storage?.getItem(key);
    if (!text) return {};
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) throw new Error("not a map");
    const map: AnswerMap = {};
    for (const [id, answer] of Object.entries(value)) {
      if (typeof answer === "string" || answer === null) map[id] = answer;
    }
    return map;
  } catch {
    try {
      storage?.removeItem(key);
    } catch {
      // nothing more to do
    }
    return {};
  }
}

function writeMap(sessionId: string, map: AnswerMap, storage: Storage | undefined): void {
  const key = unsavedAnswersKey(sessionId);
  try {
    if (Object.keys(map).length === 0) storage?.removeItem(key);
    else storage?.setItem(key, JSON.stringify(map));
  } catch (error) {
    reportStorageFailure(key, error);
  }
}

/** Notes that question `id` of `sessionId` now holds `answer`, not yet saved. */
export function recordUnsavedAnswer(
  sessionId: string,
  id: string,
  answer: string | null,
  storage: Storage | undefined = safeLocalStorage(),
): void {
  const map = readUnsavedAnswers(sessionId, storage);
  map[id] = answer;
  writeMap(sessionId, map, storage);
}

/** Forgets the answers a successful save carried, unless they changed again since it was built. */
export function clearSavedAnswers(
  sessionId: string,
  carried: readonly { id: string; answer: string | null }[],
  storage: Storage | undefined = safeLocalStorage(),
): void {
  const map = readUnsavedAnswers(sessionId, storage);
  if (Object.keys(map).length === 0) return;
  for (const entry of carried) {
    if (entry.id in map && map[entry.id] === entry.answer) delete map[entry.id];
  }
  writeMap(sessionId, map, storage);
}

/** Drops the whole record of `sessionId`: handed in or no longer in hand, it is owed to no server. */
export function forgetUnsavedAnswers(sessionId: string, storage: Storage | undefined = safeLocalStorage()): void {
  writeMap(sessionId, {}, storage);
}

/**
 * `responses` with the unsaved answers put back over them by question id. `applied` tells whether
 * any answer was put back (the next save must then carry them).
 */
export function overlayUnsavedAnswers<E extends { id: string; answer: string | null }>(
  responses: E[][][],
  unsaved: AnswerMap,
): { responses: E[][][]; applied: boolean } {
  let applied = false;
  const next = responses.map((sections) =>
    sections.map((entries) =>
      entries.map((entry) => {
        if (!(entry.id in unsaved) || unsaved[entry.id] === entry.answer) return entry;
        applied = true;
        return { ...entry, answer: unsaved[entry.id] };
      }),
    ),
  );
  return { responses: next, applied };
}

/** `responses` with the unsaved answers of `sessionId` in `storage` put back over them. */
export function withUnsavedAnswers(responses: Responses, sessionId: string | null | undefined, storage: Storage | undefined): Responses {
  return sessionId ? overlayUnsavedAnswers(responses, readUnsavedAnswers(sessionId, storage)).responses : responses;
}

/** How many answers, over every session `storage` holds, no save has carried yet; 0 when unreadable. */
export function countUnsavedAnswers(storage: Storage | undefined = safeLocalStorage()): number {
  if (!storage) return 0;
  const prefix = unsavedAnswersKey("");
  let count = 0;
  try {
    const sessions: string[] = [];
    for (let i = 0; i < storage.length; i += 1) {
      const key = storage.key(i);
      if (key?.startsWith(prefix)) sessions.push(key.slice(prefix.length));
    }
    for (const sessionId of sessions) count += Object.keys(readUnsavedAnswers(sessionId, storage)).length;
  } catch {
    return count;
  }
  return count;
}

/** What the store hands its intents (the thunks' extra argument): the storage it mirrors to. */
export interface StoreServices {
  storage: Storage | undefined;
}

type Intent = (dispatch: Dispatch<UnknownAction>, getState: () => unknown, services: StoreServices) => void;

const hasAnswers = (map: AnswerMap) => Object.keys(map).length > 0;

/**
 * Sets the session's responses from the server's copy with the answers given here that no save
 * carried put back over it (they win: the window closed while the server was away); any such
 * answer makes the responses owed, so the next save sends them.
 */
export const restoreUnsavedAnswers =
  (sessionId: string, fromServer: Responses): Intent =>
  (dispatch, _getState, { storage }) => {
    const unsaved = readUnsavedAnswers(sessionId, storage);
    dispatch(setResponses(overlayUnsavedAnswers(fromServer, unsaved).responses));
    if (hasAnswers(unsaved)) dispatch(setDirty(true));
  };

/** Marks the responses owed when an earlier visit of `sessionId` left answers no save carried. */
export const markUnsavedAnswersOwed =
  (sessionId: string): Intent =>
  (dispatch, _getState, { storage }) => {
    if (hasAnswers(readUnsavedAnswers(sessionId, storage))) dispatch(setDirty(true));
  };

/** Keeps the record in step with the store's actions (see the list at the top). */
export function unsavedAnswersMirror(storage: Storage | undefined): Middleware<object, { exam: ExamState }> {
  return (api) => (next) => (action) => {
    const sessionBefore = api.getState().exam.exam.sessionId;
    const result = next(action);
    const { exam } = api.getState();
    if (setResponse.match(action)) {
      const { subject, section, question } = action.payload;
      const entry = exam.responses[subject]?.[section]?.[question];
      if (exam.exam.sessionId && entry) recordUnsavedAnswer(exam.exam.sessionId, entry.id, entry.answer, storage);
    } else if (answersSaved.match(action)) {
      clearSavedAnswers(action.payload.sessionId, action.payload.carried, storage);
    } else if (handedIn.match(action)) {
      if (action.payload.sessionId) forgetUnsavedAnswers(action.payload.sessionId, storage);
    } else if (resetExam.match(action)) {
      if (typeof sessionBefore === "string") forgetUnsavedAnswers(sessionBefore, storage);
    }
    return result;
  };
}
