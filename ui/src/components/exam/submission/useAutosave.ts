// Keeps the server's copy of the answers current:
//
//   const { save } = useAutosave(positionRef);
//
// A save is sent 4 s after the last change, at the latest every 20 s (not while paused), early
// after a transient failure (2 s doubling to 30 s), by `save()` before a hand-in, and again once the
// student has signed in after the server refused the sign-in. One save is
// on its way at a time; each is built from the store as it is at the moment of sending. Closing or hiding the window sends the
// same payload once more as a keep-alive request.
import { useCallback, useEffect, useRef, type RefObject } from "react";
import { useStore } from "react-redux";
import { GRAPHQL_ENDPOINT } from "../../../config";
import { answersSaved, type SavedAnswer } from "../../../store/ExamStore";
import { setNotification } from "../../../store/NotificationStore";
import { readToken } from "../../../store/persistence";
import { selectExamMeta, selectPaper, selectResponses, selectTimeLeft } from "../../../store/selectors";
import { flushPendingStorageWrites, useAppSelector, type AppStore } from "../../../store/Store";
import { isPermanentGraphQLError, serverMessage } from "../../../helpers/graphqlErrors";
import { newNotification } from "../../../helpers/notification";
import { runMutation } from "../../query/client";
import type { Position } from "../../../records/examRecords";
import { CLOSE_FLUSH_QUERY, SAVE_EXAM_SESSION } from "./operations";
import { buildSavePayload, saveRetryDelayMs } from "./savePayload";
import { examSignInGate, isSignedOut } from "../signInAgain/signInGate";

export const PERIODIC_SAVE_MS = 20000;
export const DEBOUNCE_SAVE_MS = 4000;
const SESSION_INVALID = "Your exam session is no longer valid. Please reload or contact an invigilator.";

function payloadNow(store: AppStore, position: Position) {
  const state = store.getState();
  return buildSavePayload({
    meta: selectExamMeta(state),
    paper: selectPaper(state),
    responses: selectResponses(state),
    timeLeft: selectTimeLeft(state),
    position,
  });
}

/**
 * Web views refuse a keep-alive body once the keep-alive requests in flight would pass 64 KiB, and
 * a paper with written answers passes that quickly; such a flush goes out as an ordinary request,
 * which the desktop host lets finish before it closes the window.
 */
export const KEEPALIVE_BUDGET_BYTES = 64 * 1024;
let keepaliveBytesInFlight = 0;

/** Sends the close flush: one POST, keep-alive when it fits, answer not read, failure swallowed. */
export function sendCloseFlush(input: unknown): void {
  const token = readToken();
  const body = JSON.stringify({ query: CLOSE_FLUSH_QUERY, variables: { input } });
  const size = new TextEncoder().encode(body).length;
  const keepalive = keepaliveBytesInFlight + size <= KEEPALIVE_BUDGET_BYTES;
  if (keepalive) keepaliveBytesInFlight += size;
  try {
    void fetch(GRAPHQL_ENDPOINT, {
      method: "POST",
      keepalive,
      headers: { "Content-Type": "application/json", authorization: token ? `Bearer ${token}` : "" },
      body,
    })
      .catch(() => {})
      .finally(() => {
        if (keepalive) keepaliveBytesInFlight -= size;
      });
  } catch {
    if (keepalive) keepaliveBytesInFlight -= size;
  }
}

type SavedEntries = readonly SavedAnswer[];

/** The entries of `saved` whose answer every one of `flushes` carried too. */
export function confirmedAlike(saved: SavedEntries, flushes: readonly SavedEntries[]): SavedEntries {
  if (flushes.length === 0) return saved;
  const answers = flushes.map((entries) => new Map(entries.map((entry) => [entry.id, entry.answer])));
  return saved.filter((entry) => answers.every((flushed) => flushed.get(entry.id) === entry.answer));
}

export function useAutosave(position: RefObject<Position>): { save: () => void } {
  const store = useStore() as AppStore;
  const paused = useAppSelector((state) => state.exam.paused);
  const retries = useRef(0);
  const retryTimer = useRef<number | undefined>(undefined);
  const left = useRef(false);
  // The answers of each close flush sent since the save on its way was built. A flush is not
  // answered here and may reach the server after that save, so the server then holds the flush's
  // answers: the save confirms only the answers both carried alike.
  const flushedSinceBuilt = useRef<SavedEntries[]>([]);

  const saver = useRef<() => Promise<void>>(() => Promise.resolve());
  useEffect(() => {
    // At most one save is on its way: answers that overtake each other on the wire could leave
    // the server holding the older ones while this screen believes all is saved. A save asked for
    // meanwhile waits for that answer and is then built from the store as it is at that moment;
    // several such requests make one follow-up. After a failure the retry timer carries the change.
    let onItsWay: Promise<boolean> | null = null;
    let followUp: Promise<void> | null = null;

    const send = (): Promise<boolean> => {
      const { exam } = store.getState();
      if (!exam.isDirty) return Promise.resolve(true);
      const payload = payloadNow(store, position.current);
      if (!payload) return Promise.resolve(true);
      flushedSinceBuilt.current = [];
      return runMutation(SAVE_EXAM_SESSION, { variables: { input: payload } }).then(({ error }) => {
        if (left.current) return false;
        if (!error) {
          // A change made while this save was on its way stays owed for the next one.
          const carried = confirmedAlike(payload.responses, flushedSinceBuilt.current);
          store.dispatch(answersSaved({ sessionId: payload.sessionId, carried, at: Date.now() }));
          retries.current = 0;
          window.clearTimeout(retryTimer.current);
          return true;
        }
        // The sign-in ended (expired, or revoked): the save waits, still on its way, for the student
        // to sign in again and then goes once more, built from the store as it is by then.
        if (isSignedOut(error)) {
          return examSignInGate.request().then((signedIn) => (signedIn && !left.current ? send() : false));
        }
        if (isPermanentGraphQLError(error)) {
          store.dispatch(setNotification(newNotification("error", serverMessage(error) || SESSION_INVALID)));
          return false;
        }
        const delay = saveRetryDelayMs(retries.current);
        retries.current += 1;
        window.clearTimeout(retryTimer.current);
        retryTimer.current = window.setTimeout(() => {
          if (store.getState().exam.isDirty) void save();
        }, delay);
        return false;
      });
    };

    const save = (): Promise<void> => {
      if (onItsWay) {
        followUp ??= onItsWay.then((saved) => {
          followUp = null;
          return saved && !left.current ? save() : undefined;
        });
        return followUp;
      }
      const sending = send().finally(() => {
        onItsWay = null;
      });
      onItsWay = sending;
      return sending.then(() => undefined);
    };
    saver.current = save;
  }, [store, position]);
  const save = useCallback(() => void saver.current(), []);


  // Answers left unsaved by an earlier visit are sent as soon as the screen opens.
  useEffect(() => {
    left.current = false;
    if (store.getState().exam.isDirty) void saver.current();
    return () => {
      left.current = true;
      window.clearTimeout(retryTimer.current);
    };
  }, [store]);

  useEffect(() => {
    if (paused) return;
    const timer = window.setInterval(() => void saver.current(), PERIODIC_SAVE_MS);
    return () => window.clearInterval(timer);
  }, [paused]);

  // The debounce follows the store directly: a keystroke must not redraw the screen that owns it.
  useEffect(() => {
    let timer: number | undefined;
    let seen = store.getState().exam.responses;
    const unsubscribe = store.subscribe(() => {
      const { responses, isDirty } = store.getState().exam;
      if (responses === seen) return;
      seen = responses;
      window.clearTimeout(timer);
      if (isDirty) timer = window.setTimeout(() => void saver.current(), DEBOUNCE_SAVE_MS);
    });
    return () => {
      unsubscribe();
      window.clearTimeout(timer);
    };
  }, [store]);

  useEffect(() => {
    const flush = () => {
      if (!store.getState().exam.isDirty) return;
      const payload = payloadNow(store, position.current);
      if (!payload) return;
      sendCloseFlush(payload);
      flushedSinceBuilt.current.push(payload.responses);
    };
    const onVisibility = () => {
      if (document.visibilityState === "hidden") flush();
    };
    window.addEventListener("beforeunload", flush);
    window.addEventListener("pagehide", flush);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("beforeunload", flush);
      window.removeEventListener("pagehide", flush);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [store, position]);

  // The desktop host asks before it closes the window: the last save is sent as an ordinary
  // request and the host waits (for a bounded time) until it has answered. With nothing unsaved
  // the answer comes at once, so a normal close is not slowed.
  useEffect(() => {
    const beforeClose = async (): Promise<string> => {
      flushPendingStorageWrites();
      if (!store.getState().exam.isDirty) return "clean";
      await saver.current();
      return store.getState().exam.isDirty ? "unsaved" : "saved";
    };
    window.__CBT_BEFORE_CLOSE__ = beforeClose;
    return () => {
      if (window.__CBT_BEFORE_CLOSE__ === beforeClose) delete window.__CBT_BEFORE_CLOSE__;
    };
  }, [store]);

  return { save };
}

declare global {
  interface Window {
    /** Called by the desktop host before it closes the window; resolves once the last save answered. */
    __CBT_BEFORE_CLOSE__?: () => Promise<string>;
  }
}
