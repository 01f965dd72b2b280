import { useCallback, useEffect, useState } from "react";
import { safeLocalStorage } from "../../helpers/SafeJSONParse";
import { isPermanentGraphQLError } from "../../helpers/graphqlErrors";
import { runMutation } from "../query/client";
import { dismissRetryDelayMs } from "./examGuideDecision";
import { DISMISS_EXAM_GUIDE } from "./operations";

/**
 * Local storage key holding the id of the student whose dismissal the server has not taken yet, so
 * that a dismissal made offline is sent after a restart too. Signing out clears it with the rest.
 */
export const DISMISSAL_PENDING_KEY = "examGuideDismissPending";

function readPending(storage: Storage | undefined): string | undefined {
  try {
    const value: unknown = JSON.parse(storage?.getItem(DISMISSAL_PENDING_KEY) ?? "null");
    return typeof value === "string" ? value : undefined;
  } catch {
    return undefined;
  }
}

function writePending(studentId: string | undefined, storage: Storage | undefined): void {
  try {
    if (studentId === undefined) storage?.removeItem(DISMISSAL_PENDING_KEY);
    else storage?.setItem(DISMISSAL_PENDING_KEY, JSON.stringify(studentId));
  } catch {
    // Without storage the dismissal is still sent for as long as the page lives.
  }
}

/**
 * Sends `dismissExamGuide` for the signed-in student `studentId` once `record` is called, and again
 * after each transient failure (5 s doubling to 60 s, and at once when the web view comes back
 * online) until the server takes it or refuses it for good. Failures go to the console only.
 */
export function useGuideDismissal(studentId: string | undefined): (studentId: string) => void {
  const [requests, setRequests] = useState(0);

  useEffect(() => {
    const storage = safeLocalStorage();
    if (studentId === undefined || readPending(storage) !== studentId) return;
    let gone = false;
    let sending = false;
    let failures = 0;
    let timer: number | undefined;

    async function send() {
      // Already taken (or refused for good) by an earlier attempt of this student's dismissal.
      if (gone || sending || readPending(storage) !== studentId) return;
      sending = true;
      window.clearTimeout(timer);
      const { error } = await runMutation(DISMISS_EXAM_GUIDE);
      sending = false;
      if (gone) return;
      if (!error) {
        writePending(undefined, storage);
        return;
      }
      console.warn("[ExamGuideGate] dismissExamGuide failed:", error.message);
      if (isPermanentGraphQLError(error)) {
        writePending(undefined, storage);
        return;
      }
      failures += 1;
      timer = window.setTimeout(() => void send(), dismissRetryDelayMs(failures));
    }

    const onOnline = () => void send();
    window.addEventListener("online", onOnline);
    void send();
    return () => {
      gone = true;
      window.clearTimeout(timer);
      window.removeEventListener("online", onOnline);
    };
  }, [studentId, requests]);

  return useCallback((id: string) => {
    writePending(id, safeLocalStorage());
    setRequests((n) => n + 1);
  }, []);
}
