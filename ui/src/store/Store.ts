import { combineReducers, configureStore, type Middleware } from "@reduxjs/toolkit";
import { useDispatch, useSelector } from "react-redux";
import { safeLocalStorage } from "../helpers/SafeJSONParse";
import {
  examReducer,
  handedIn,
  initialExamState,
  resetExam,
  setExam,
  setExamQuestions,
  setResponse,
  setResponses,
  setResult,
  setTimeLeft,
} from "./ExamStore";
import { notificationReducer, setNotification } from "./NotificationStore";
import { statusReducer } from "./PortalStore";
import { preferencesReducer } from "./PreferencesStore";
import { logout, setStudent, studentReducer } from "./StudentStore";
import {
  EXAM_STORAGE_KEYS,
  readStoredSlots,
  removeStored,
  setStorageFullHandler,
  STORAGE_KEYS,
  writeStored,
} from "./persistence";
import type { Responses } from "../records/examRecords";
import { unsavedAnswersMirror, withUnsavedAnswers, type StoreServices } from "./unsavedAnswers";

const rootReducer = combineReducers({
  exam: examReducer,
  student: studentReducer,
  status: statusReducer,
  notification: notificationReducer,
  preferences: preferencesReducer,
});

export type RootState = ReturnType<typeof rootReducer>;

/**
 * How long the whole responses copy waits for the typing to pause: a keystroke within this time
 * after the last one puts the write off again, up to `RESPONSES_WRITE_MAX_DELAY_MS`.
 */
export const RESPONSES_WRITE_DELAY_MS = 250;

/** The longest a typed answer's copy of the whole responses waits, however steadily the student types. */
export const RESPONSES_WRITE_MAX_DELAY_MS = 2000;

let flushPending: () => void = () => {};

/** Writes any responses copy still waiting (leaving the page, tests). */
export function flushPendingStorageWrites(): void {
  flushPending();
}

/**
 * Mirrors the persisted slots: the action that changes a slot writes its key in the same dispatch,
 * synchronously, before the dispatch returns. One exception keeps typing fast on long papers: a
 * single answer's change writes the whole "responses" copy (hundreds of KB, tens of milliseconds
 * to write on a school computer) once the typing pauses for 250 ms, at the latest 2 s after the
 * first change it carries, and whenever the page is left or hidden. Written on a fixed beat
 * instead, that copy would land in the middle of every few keystrokes and hold up the letter typed
 * then. The small per-session record of unsaved answers (`unsavedAnswersMirror`) takes that answer
 * at once, and at start-up it is put back over the copy, so nothing typed is lost.
 */
function mirrorToStorage(storage: Storage | undefined): Middleware<object, RootState> {
  let pending: Responses | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  /** When the oldest change the pending copy carries was made. */
  let pendingSince = 0;
  const cancel = () => {
    pending = null;
    clearTimeout(timer);
    timer = undefined;
  };
  const flush = () => {
    if (pending === null) return;
    const responses = pending;
    cancel();
    writeResponses(responses, storage);
  };
  flushPending = flush;
  if (typeof window !== "undefined") {
    window.addEventListener("pagehide", flush);
    window.addEventListener("beforeunload", flush);
    document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && flush());
  }
  return (api) => (next) => (action) => {
    const result = next(action);
    const { exam, student } = api.getState();
    if (setExam.match(action)) {
      writeStored(STORAGE_KEYS.exam, exam.exam, storage);
      writeStored(STORAGE_KEYS.time, exam.time ?? undefined, storage);
    } else if (setExamQuestions.match(action)) {
      writeStored(STORAGE_KEYS.questions, exam.questions, storage);
    } else if (setResponses.match(action)) {
      cancel();
      writeResponses(exam.responses, storage);
    } else if (setResponse.match(action)) {
      const now = Date.now();
      if (pending === null) pendingSince = now;
      pending = exam.responses;
      clearTimeout(timer);
      timer = setTimeout(flush, Math.min(RESPONSES_WRITE_DELAY_MS, Math.max(0, pendingSince + RESPONSES_WRITE_MAX_DELAY_MS - now)));
    } else if (setTimeLeft.match(action)) {
      writeStored(STORAGE_KEYS.time, exam.time, storage);
    } else if (setResult.match(action) || handedIn.match(action)) {
      writeStored(STORAGE_KEYS.result, exam.result, storage);
    } else if (resetExam.match(action)) {
      cancel();
      removeStored(EXAM_STORAGE_KEYS, storage);
    } else if (setStudent.match(action)) {
      writeStored(STORAGE_KEYS.student, student.student, storage);
    } else if (logout.match(action)) {
      cancel();
      try {
        storage?.clear();
      } catch (error) {
        console.error("Could not clear local storage:", error);
      }
    }
    return result;
  };
}

/**
 * Stores the responses. When there is no room, the older copy is removed rather than left behind:
 * read back after a reload it would be sent to the server over newer answers, while without it the
 * briefing fetches the server's copy again.
 */
function writeResponses(responses: Responses, storage: Storage | undefined): void {
  if (!writeStored(STORAGE_KEYS.responses, responses, storage)) removeStored([STORAGE_KEYS.responses], storage);
}

export const STORAGE_FULL_MESSAGE =
  "This computer has no room left to keep a copy of your answers. Don't worry: your answers are still being saved to the exam server, so carry on.";

/** Builds the store, reading every persisted slot from `storage` once. */
export function createAppStore(storage: Storage | undefined = safeLocalStorage()) {
  const stored = readStoredSlots(storage);
  // Answers typed after the last whole-responses copy was written are put back over it.
  const responses = withUnsavedAnswers(stored.responses, stored.exam.sessionId, storage);
  const services: StoreServices = { storage };
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: {
      exam: {
        ...initialExamState,
        exam: stored.exam,
        questions: stored.questions,
        responses,
        time: stored.time,
        result: stored.result,
      },
      student: { student: stored.student },
    },
    middleware: (getDefault) =>
      // Papers can be large; the dev-only deep checks would walk them on every keystroke.
      getDefault({ serializableCheck: false, immutableCheck: false, thunk: { extraArgument: services } }).concat(
        mirrorToStorage(storage),
        unsavedAnswersMirror(storage),
      ),
  });
  // The student hears about a full storage once per page; typing and saving go on regardless.
  let told = false;
  setStorageFullHandler(() => {
    if (told) return;
    told = true;
    queueMicrotask(() => store.dispatch(setNotification({ result: "error", message: STORAGE_FULL_MESSAGE })));
  });
  return store;
}

export type AppStore = ReturnType<typeof createAppStore>;
export type AppDispatch = AppStore["dispatch"];

export const useAppDispatch = useDispatch.withTypes<AppDispatch>();
export const useAppSelector = useSelector.withTypes<RootState>();
