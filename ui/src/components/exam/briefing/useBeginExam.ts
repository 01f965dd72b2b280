// Begin on the briefing:
//
//   const { begin, beginning, counting } = useBeginExam(startWait);
//
// Sends `beginExamSession` once per press, never while a begin is on its way or the 3-2-1
// countdown runs; on success writes the meta with the time left and starts the countdown. A
// "BRIEFING_WAIT" refusal restarts the wait through `onWait(seconds)`. Nothing is written, shown
// or navigated once the student has left the screen (logged out while the request was out).
import { useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "react-redux";
import { useNavigate } from "react-router";
import { setExam } from "../../../store/ExamStore";
import { setNotification } from "../../../store/NotificationStore";
import { selectExamMeta } from "../../../store/selectors";
import type { AppStore } from "../../../store/Store";
import type { OperationError } from "../../../helpers/graphqlErrors";
import { newNotification } from "../../../helpers/notification";
import { runMutation } from "../../query/client";
import { examMetaAfterBegin } from "../../../records/examMeta";
import { remainingSecs } from "./briefingRules";
import { BEGIN_EXAM_SESSION, type StartedSession } from "./operations";

export const NO_SESSION = "No exam session found. Please start the exam again.";

/** What a refused begin means: the seconds of briefing wait still to run, or the notice to show. */
export function beginRefusal(error: OperationError | null): { waitSecs: number } | { notice: string } {
  const extensions = error?.graphQLErrors[0]?.extensions;
  if (extensions?.reason === "BRIEFING_WAIT") {
    return { waitSecs: typeof extensions.waitSecs === "number" ? extensions.waitSecs : 0 };
  }
  const message = error?.graphQLErrors.length ? error.message : (error?.message ?? "");
  return { notice: message || "Could not begin exam" };
}

export function useBeginExam(onWait: (seconds: number) => void): {
  begin: () => void;
  beginning: boolean;
  counting: boolean;
} {
  const store = useStore() as AppStore;
  const navigate = useNavigate();
  const [beginning, setBeginning] = useState(false);
  const [counting, setCounting] = useState(false);
  // Raised at the press itself, before the disabled button has been drawn, so a second click in
  // between sends nothing; lowered only when a refusal lets the student press again.
  const pressed = useRef(false);
  const left = useRef(false);
  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
    };
  }, []);

  const begin = useCallback(async () => {
    if (pressed.current) return;
    const meta = selectExamMeta(store.getState());
    if (!meta.sessionId) {
      store.dispatch(setNotification(newNotification("error", NO_SESSION)));
      navigate("/dashboard", { replace: true });
      return;
    }
    pressed.current = true;
    setBeginning(true);
    const { data, error } = await runMutation<{ beginExamSession: StartedSession | null }>(BEGIN_EXAM_SESSION, {
      variables: { input: { sessionId: meta.sessionId } },
    });
    if (left.current) return;
    setBeginning(false);
    const begun = data?.beginExamSession;
    if (begun && !error) {
      // The meta as it is now, not as it was at the press.
      const current = selectExamMeta(store.getState());
      const next = examMetaAfterBegin(current, {
        remainingSecs: remainingSecs(begun),
        sessionId: begun.sessionId ?? meta.sessionId,
      });
      store.dispatch(setExam(next));
      setCounting(true);
      return;
    }
    pressed.current = false;
    const refusal = beginRefusal(error);
    if ("waitSecs" in refusal) onWait(refusal.waitSecs);
    else store.dispatch(setNotification(newNotification("error", refusal.notice)));
  }, [store, navigate, onWait]);

  return { begin: () => void begin(), beginning, counting };
}
