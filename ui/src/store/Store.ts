import { combineReducers, configureStore, type Middleware } from "@reduxjs/toolkit";
import { useDispatch, useSelector } from "react-redux";
import { safeLocalStorage } from "../helpers/SafeJSONParse";
import {
  examReducer,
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
import type { Responses } from "../components/exam/records/examRecords";
import { forgetUnsavedAnswers, overlayUnsavedAnswers, readUnsavedAnswers, recordUnsavedAnswer } from "./unsavedAnswers";

const rootReducer = combineReducers({
  exam: examReducer,
  student: studentReducer,
  status: statusReducer,
  notification: notificationReducer,
  preferences: preferencesReducer,
});

export type RootState = ReturnType<typeof rootReducer>;

/** How long a typed answer's copy of the whole responses may wait to be written. */
export const RESPONSES_WRITE_DELAY_MS = 250;

let flushPending: () => void = () => {};

/** Writes any responses copy still waiting (leaving the page, tests). */
export function flushPendingStorageWrites(): void {
  flushPending();
}

/**
 * Mirrors the persisted slots: the action that changes a slot writes its key in the same dispatch,
 * synchronously, before the dispatch returns. One exception keeps typing fast on long papers: a
 * single answer's change writes the small per-session record of unsaved answers at once, and the
 * whole "responses" copy (hundreds of KB) at most every 250 ms and whenever the page is left or
 * hidden; at start-up the unsaved answers are put back over that copy, so nothing typed is lost.
 */
function mirrorToStorage(storage: Storage | undefined): Middleware<object, RootState> {
  let pending: Responses | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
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
    const sessionBefore = api.getState().exam.exam.sessionId;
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
      pending = exam.responses;
      if (timer === undefined) timer = setTimeout(flush, RESPONSES_WRITE_DELAY_MS);
      const { subject, section, question } = action.payload;
      const entry = exam.responses[subject]?.[section]?.[question];
      const sessionId = exam.exam.sessionId;
      if (sessionId && entry) {
        recordUnsavedAnswer(sessionId, entry.id, entry.answer, storage);
      }
    } else if (setTimeLeft.match(action)) {
      writeStored(STORAGE_KEYS.time, exam.time, storage);
    } else if (setResult.match(action)) {
      writeStored(STORAGE_KEYS.result, exam.result, storage);
    } else if (resetExam.match(action)) {
      cancel();
      removeStored(EXAM_STORAGE_KEYS, storage);
      // The dropped exam's answers must not come back over another visit's.
      if (typeof sessionBefore === "string") forgetUnsavedAnswers(sessionBefore, storage);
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
  const sessionId = stored.exam.sessionId;
  const responses = sessionId
    ? overlayUnsavedAnswers(stored.responses, readUnsavedAnswers(sessionId, storage)).responses
    : stored.responses;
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
      getDefault({ serializableCheck: false, immutableCheck: false }).concat(mirrorToStorage(storage)),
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
