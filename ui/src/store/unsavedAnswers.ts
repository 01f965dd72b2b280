// Answers no successful save has carried yet, kept per session so that a restart (a crash, a power
// cut, a window closed while the server was unreachable) cannot lose them: the briefing puts them
// back over the server's copy when the same session returns.
import { safeLocalStorage } from "../helpers/SafeJSONParse";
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
