// The preference intents: start from what this computer knows, ask the server, change a choice.
// A change is shown and kept here at once; the server is told as soon as it answers. A change the
// server could not be reached for is sent again when it next answers (a read, the web view coming
// back online, or a bounded retry), while one it refused is never sent again.
import type { ThunkAction, UnknownAction } from "@reduxjs/toolkit";
import {
  preferencesAnswered,
  preferencesChanged,
  preferencesLoading,
  preferencesRefused,
  preferencesSaved,
  preferencesStarted,
  savingChanged,
  shownPreferences,
} from "../../store/PreferencesStore";
import type { RootState } from "../../store/Store";
import { setStudent } from "../../store/StudentStore";
import { isPermanentGraphQLError } from "../../helpers/graphqlErrors";
import { madeGraphQLClient, runMutation, runQuery } from "../query/client";
import {
  examPreferencesKey,
  isEmptyPatch,
  parseStoredPreferences,
  preferencesFromServer,
  startingPreferences,
  unsentExamPreferencesKey,
  type ExamPreferencesPatch,
} from "../../records/examPreferences";
import { MY_EXAM_PREFERENCES, UPDATE_MY_EXAM_PREFERENCES } from "./operations";

type Thunk<R = void> = ThunkAction<R, RootState, unknown, UnknownAction>;

/** Waits before sending an unsent change again: 2 s doubling to 30 s. */
export const PREFERENCES_RETRY_DELAYS_MS = [2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000] as const;

const studentIdOf = (state: RootState): string | null => {
  const id = state.student.student.id;
  return typeof id === "string" && id !== "" ? id : null;
};

function storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

function readText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Writes the local copies; a storage that refuses is ignored (the server keeps the values). */
function writeCopies(state: RootState): void {
  const { studentId, unsent } = state.preferences;
  if (!studentId || studentId !== studentIdOf(state)) return;
  try {
    storage()?.setItem(examPreferencesKey(studentId), JSON.stringify(shownPreferences(state.preferences)));
    if (isEmptyPatch(unsent)) storage()?.removeItem(unsentExamPreferencesKey(studentId));
    else storage()?.setItem(unsentExamPreferencesKey(studentId), JSON.stringify(unsent));
  } catch {
    // ignored: the next server answer or change writes them again
  }
}

let retryTimer: ReturnType<typeof setTimeout> | undefined;
let retries = 0;

function stopRetrying(): void {
  clearTimeout(retryTimer);
  retryTimer = undefined;
}

/**
 * Makes the preferences the signed-in student's: recomputed from the defaults, the student record
 * and the local copies when the student differs from the one they belong to. Nothing without a student.
 */
export function startExamPreferences(): Thunk<string | null> {
  return (dispatch, getState) => {
    const state = getState();
    const studentId = studentIdOf(state);
    if (!studentId || state.preferences.studentId === studentId) return studentId;
    stopRetrying();
    retries = 0;
    dispatch(
      preferencesStarted({
        studentId,
        preferences: startingPreferences(state.student.student.hasSeenExamGuide, readText(examPreferencesKey(studentId))),
        unsent: parseStoredPreferences(readText(unsentExamPreferencesKey(studentId))),
      }),
    );
    return studentId;
  };
}

let reading: Promise<void> | null = null;

/**
 * Asks the server for the preferences (a screen that uses them is shown). Changes still owed to
 * the server go first: their answer is the server's answer.
 */
export function fetchExamPreferences(): Thunk<Promise<void>> {
  return (dispatch, getState) => {
    const studentId = dispatch(startExamPreferences());
    if (!studentId) return Promise.resolve();
    if (!isEmptyPatch(getState().preferences.unsent)) return dispatch(sendUnsentPreferences()).then(() => undefined);
    if (reading) return reading;
    dispatch(preferencesLoading(true));
    reading = runQuery<{ myExamPreferences?: unknown }>(MY_EXAM_PREFERENCES, { fetchPolicy: "network-only" }).then(
      ({ data, error }) => {
        reading = null;
        if (getState().preferences.studentId !== studentId) return;
        const answer = preferencesFromServer(data?.myExamPreferences);
        if (error || !answer) {
          if (error) console.warn("[useExamPreferences] myExamPreferences failed:", error.message);
          dispatch(preferencesLoading(false));
          return;
        }
        dispatch(preferencesAnswered(answer));
        writeCopies(getState());
        // The server answers again: what it has not taken yet goes now.
        if (!isEmptyPatch(getState().preferences.unsent)) void dispatch(sendUnsentPreferences());
      },
    );
    return reading;
  };
}

/**
 * Changes some fields: shown and kept locally at once, the student's guide flag follows
 * `skipTutorial`, then the server is told. Answers whether the server took the change.
 */
export function updateExamPreferences(patch: ExamPreferencesPatch): Thunk<Promise<boolean>> {
  return (dispatch, getState) => {
    const studentId = dispatch(startExamPreferences());
    dispatch(preferencesChanged(patch));
    writeCopies(getState());
    if (patch.skipTutorial !== undefined && studentId) {
      dispatch(setStudent({ ...getState().student.student, hasSeenExamGuide: patch.skipTutorial }));
    }
    if (!studentId) return Promise.resolve(false);
    retries = 0;
    return dispatch(sendUnsentPreferences());
  };
}

/** Sends every change the server has not taken yet; answers whether it took them. */
export function sendUnsentPreferences(): Thunk<Promise<boolean>> {
  return async (dispatch, getState) => {
    const studentId = getState().preferences.studentId;
    const sent = getState().preferences.unsent;
    if (!studentId || isEmptyPatch(sent)) return true;
    stopRetrying();
    dispatch(savingChanged(1));
    const { data, error } = await runMutation<{ updateMyExamPreferences?: unknown }>(UPDATE_MY_EXAM_PREFERENCES, {
      variables: { input: sent },
    });
    dispatch(savingChanged(-1));
    // A reply meant for a student who has since signed out changes nothing.
    if (getState().preferences.studentId !== studentId) return false;
    const answer = preferencesFromServer(data?.updateMyExamPreferences);
    if (!error && answer) {
      retries = 0;
      dispatch(preferencesSaved({ sent, answer }));
      writeCopies(getState());
      writeIntoResponseCache(data?.updateMyExamPreferences);
      return true;
    }
    console.warn("[useExamPreferences] updateMyExamPreferences failed:", error?.message ?? "no preferences in the answer");
    if (error && isPermanentGraphQLError(error)) {
      dispatch(preferencesRefused(sent));
      writeCopies(getState());
    } else {
      scheduleRetry(dispatch);
    }
    return false;
  };
}

function scheduleRetry(dispatch: (thunk: Thunk<Promise<boolean>>) => Promise<boolean>): void {
  if (retryTimer !== undefined || retries >= PREFERENCES_RETRY_DELAYS_MS.length) return;
  retryTimer = setTimeout(() => {
    retryTimer = undefined;
    retries += 1;
    void dispatch(sendUnsentPreferences());
  }, PREFERENCES_RETRY_DELAYS_MS[retries]);
}

/** The web view reports the network back: owed changes go at once, with a fresh set of retries. */
export function retryUnsentPreferencesNow(): Thunk<Promise<boolean>> {
  return (dispatch, getState) => {
    if (isEmptyPatch(getState().preferences.unsent)) return Promise.resolve(true);
    retries = 0;
    return dispatch(sendUnsentPreferences());
  };
}

/** Every screen reading the response cache sees the values the server took. */
function writeIntoResponseCache(answer: unknown): void {
  try {
    // The answer came through the page's client, so it exists; none would mean no cache to update.
    madeGraphQLClient()?.cache.writeQuery({ query: MY_EXAM_PREFERENCES, data: { myExamPreferences: answer } });
  } catch (error) {
    console.warn("[useExamPreferences] could not cache the preferences:", error);
  }
}

/** Drops the retry timer (tests, sign-out). */
export function stopPreferenceRetries(): void {
  stopRetrying();
  retries = 0;
}
