// The one way out of an exam:
//
//   const hand = useSubmission({ save });
//   hand.submitHandler()   // the Submit button: asks first when answers are owed or time is left
//   hand.forceSubmit()     // the status card's main button and the time-up dialog's button
//   hand.submitExam()      // every hand-in passes here (also time-up and the invigilator's order)
//   hand.cancel()          // the status card's Cancel
//   hand.onWay, hand.countdownSecs, hand.failedForGood
//
// Only one hand-in is ever on its way, and once one has come back no other starts: the screen is
// leaving, and a late order (the server's own hand-in at the violation limit, the live channel's
// copy of the handed-in session) must not send the paper again. A transient failure is retried after 10, 30 and 60 s with a
// countdown on the status card; later failures and permanent refusals wait for the student. A
// refusal because the server already holds the paper shows this session's result all the same. A
// refusal for an ended sign-in waits for the sign-in prompt and goes again.
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useStore } from "react-redux";
import { handedIn } from "../../../store/ExamStore";
import { resetNotification, setNotification } from "../../../store/NotificationStore";
import { resetStatus, setStatus, updateStatusMessage } from "../../../store/PortalStore";
import { selectExamMeta, selectPaper, selectResponses, selectStudent, selectTimeLeft } from "../../../store/selectors";
import type { AppStore } from "../../../store/Store";
import { isPermanentGraphQLError, serverMessage } from "../../../helpers/graphqlErrors";
import { newNotification } from "../../../helpers/notification";
import { runMutation, runQuery } from "../../query/client";
import type { ExamResult } from "../../../records/examRecords";
import { usePracticeScoring } from "../../practice/usePracticeScoring";
import { checkUnansweredQuestions } from "../screen/answers";
import { mayBeHandedInAlready, resultFromDetail } from "./handIn";
import { MY_EXAM_RESULT, SUBMIT_RESPONSE } from "./operations";
import { buildSubmitInput, submitConfirmation, SUBMIT_RETRY_DELAYS_SECS } from "./savePayload";
import { examSignInGate, isSignedOut } from "../signInAgain/signInGate";
import { getHostTestSettings } from "../../hooks/hostBridge";

const retryText = (secs: number) => `Retrying submission in ${secs} seconds…`;
export const SIGN_IN_TO_HAND_IN = "Your sign-in has ended. Sign in again to hand in your answers.";

export interface Submission {
  onWay: boolean;
  countdownSecs: number;
  /** The automatic retries are spent: only the student's retry (or another way out) is left. */
  failedForGood: boolean;
  submitHandler: () => void;
  forceSubmit: () => void;
  submitExam: () => void;
  cancel: () => void;
}

export function useSubmission({ save }: { save: () => void }): Submission {
  const store = useStore() as AppStore;
  const navigate = useNavigate();
  const [onWay, setOnWay] = useState(false);
  const onWayRef = useRef(false);
  const failureNumber = useRef<number | null>(null);
  const [countdownSecs, setCountdownSecs] = useState(0);
  const [failedForGood, setFailedForGood] = useState(false);
  const countdownTimer = useRef<number | undefined>(undefined);
  const left = useRef(false);
  const scorePractice = usePracticeScoring();
  // A test run may shorten the schedule; a student's client always waits the usual times.
  const [retryDelaysSecs] = useState(() => getHostTestSettings().submitRetryDelaysSecs ?? SUBMIT_RETRY_DELAYS_SECS);

  const stopCountdown = useCallback(() => {
    window.clearInterval(countdownTimer.current);
    countdownTimer.current = undefined;
    setCountdownSecs(0);
  }, []);

  const sendRef = useRef<() => void>(() => {});
  useEffect(() => {
    const send = () => {
      if (onWayRef.current || left.current) return;
      const state = store.getState();
      const meta = selectExamMeta(state);
      if (meta.practiceMode) {
        // Practice attempts are scored, not handed in.
        scorePractice();
        return;
      }
      onWayRef.current = true;
      setOnWay(true);
      store.dispatch(resetStatus());
      store.dispatch(setNotification(newNotification("loading", "Submitting your response…")));
      const input = buildSubmitInput({
        meta,
        paper: selectPaper(state),
        responses: selectResponses(state),
        timeLeft: selectTimeLeft(state),
        studentId: selectStudent(state).id,
      });
      void runMutation<{ submitResponse: ExamResult | null }>(SUBMIT_RESPONSE, { variables: { input } }).then(async ({ data, error }) => {
        if (left.current) return;
        // The sign-in ended: the hand-in stays on its way, so that nothing else hands in meanwhile,
        // and goes again, built anew from the store, once the student has signed in over the exam.
        if (isSignedOut(error)) {
          store.dispatch(setNotification(newNotification("info", SIGN_IN_TO_HAND_IN)));
          const signedIn = await examSignInGate.request();
          if (left.current || !signedIn) return;
          onWayRef.current = false;
          sendRef.current();
          return;
        }
        let result: ExamResult | null = !error && data?.submitResponse ? data.submitResponse : null;
        // Refused because the server holds the paper already: the result is this session's all the same.
        if (!result && error && mayBeHandedInAlready(error) && meta.sessionId) {
          const { data: found } = await runQuery<{ myExamResult: Parameters<typeof resultFromDetail>[0] }>(
            MY_EXAM_RESULT,
            { variables: { sessionId: meta.sessionId }, fetchPolicy: "network-only" },
          );
          if (left.current) return;
          result = resultFromDetail(found?.myExamResult, meta.sessionId);
        }
        if (result) {
          // Stays "on its way" for good: this screen hands in no more.
          store.dispatch(handedIn({ sessionId: meta.sessionId, result }));
          store.dispatch(setNotification(newNotification("success", "Submission successful — your grade is ready")));
          store.dispatch(resetStatus());
          // In place of the exam's entry: the back-step lock's entries above it stay, so a step
          // forward still on its way from a burst of back steps lands on one of them and is
          // answered, instead of outrunning a new entry that had cut them off.
          navigate("/result", { replace: true });
          return;
        }
        onWayRef.current = false;
        setOnWay(false);
        stopCountdown();
        if (error && isPermanentGraphQLError(error)) {
          store.dispatch(resetNotification());
          store.dispatch(
            setStatus({ message: serverMessage(error) || "Your submission could not be processed.", type: "error" }),
          );
          return;
        }
        failureNumber.current = failureNumber.current === null ? 0 : failureNumber.current + 1;
        if (failureNumber.current >= retryDelaysSecs.length) {
          setFailedForGood(true);
          store.dispatch(resetNotification());
          store.dispatch(setStatus({ message: "Please check your internet connection and try submitting manually.", type: "error" }));
          return;
        }
        let remaining: number = retryDelaysSecs[failureNumber.current];
        setCountdownSecs(remaining);
        store.dispatch(setStatus({ message: retryText(remaining), type: "error" }));
        countdownTimer.current = window.setInterval(() => {
          remaining -= 1;
          if (remaining > 0) {
            setCountdownSecs(remaining);
            store.dispatch(updateStatusMessage(retryText(remaining)));
            return;
          }
          stopCountdown();
          store.dispatch(resetNotification());
          sendRef.current();
        }, 1000);
      });
    };
    sendRef.current = send;
  }, [store, navigate, stopCountdown, scorePractice, retryDelaysSecs]);

  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
      window.clearInterval(countdownTimer.current);
    };
  }, []);

  const submitExam = useCallback(() => sendRef.current(), []);

  const saveAndSubmit = useCallback(() => {
    const meta = selectExamMeta(store.getState());
    if (!meta.practiceMode) save();
    sendRef.current();
  }, [store, save]);

  const forceSubmit = useCallback(() => {
    if (onWayRef.current) return;
    stopCountdown();
    store.dispatch(resetNotification());
    saveAndSubmit();
  }, [store, stopCountdown, saveAndSubmit]);

  const submitHandler = useCallback(() => {
    if (onWayRef.current) return;
    const state = store.getState();
    const owed = checkUnansweredQuestions(selectPaper(state), selectResponses(state));
    const question = submitConfirmation(owed, selectTimeLeft(state) ?? 0);
    if (question) {
      store.dispatch(setStatus({ message: question, type: "warning" }));
      return;
    }
    saveAndSubmit();
  }, [store, saveAndSubmit]);

  const cancel = useCallback(() => {
    stopCountdown();
    store.dispatch(resetStatus());
  }, [store, stopCountdown]);

  return { onWay, countdownSecs, failedForGood, submitHandler, forceSubmit, submitExam, cancel };
}
