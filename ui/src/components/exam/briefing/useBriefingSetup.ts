import { useEffect, useEffectEvent, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { setExam, setExamQuestions, setResult } from "../../../store/ExamStore";
import { restoreUnsavedAnswers } from "../../../store/unsavedAnswers";
import { resetNotification, setNotification } from "../../../store/NotificationStore";
import { useStore } from "react-redux";
import { selectExamMeta, selectPaper, selectResponses, selectStudent } from "../../../store/selectors";
import { useAppDispatch, type RootState } from "../../../store/Store";
import { isPermanentGraphQLError, type OperationError } from "../../../helpers/graphqlErrors";
import { newNotification } from "../../../helpers/notification";
import { runMutation, runQuery } from "../../query/client";
import { examMetaAfterSetup } from "../../../records/examMeta";
import type { QuestionPaper } from "../../../records/examRecords";
import { restoreResponses } from "../../../records/responses";
import { effectiveSettings } from "../../../records/settings";
import { briefingWaitSecs, remainingSecs } from "./briefingRules";
import { EXAM_QUESTIONS, START_EXAM_SESSION, type StartedSession } from "./operations";
import { shufflePaper } from "./shuffle";

export const NOT_REGISTERED =
  "You are not currently registered for any subjects under this paper type. Please contact your school administrator.";
const START_FAILED = "Could not start your exam session. Please check your internet connection and try again.";
/** Pauses before the second and third attempt to start the session. */
const START_RETRY_DELAYS_MS = [1000, 2000];

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function startSession(input: Record<string, unknown>, isLeft: () => boolean) {
  let lastError: OperationError | null = null;
  for (let attempt = 0; attempt <= START_RETRY_DELAYS_MS.length; attempt++) {
    if (attempt > 0) {
      await wait(START_RETRY_DELAYS_MS[attempt - 1]);
      if (isLeft()) return { session: null, error: null };
    }
    const { data, error } = await runMutation<{ startExamSession: StartedSession | null }>(START_EXAM_SESSION, {
      variables: { input },
    });
    if (isLeft()) return { session: null, error: null };
    const session = data?.startExamSession;
    if (!error && session?.sessionId) return { session, error: null };
    lastError = error;
    if (error && isPermanentGraphQLError(error)) break;
  }
  return { session: null, error: lastError };
}

/**
 * The briefing's set-up, run once per arrival: start (or resume) the session, download and shuffle
 * the paper, restore its answers and work out the time left. Nothing is written, shown or navigated
 * after the student has left. Calls `onWait(seconds)` with the briefing wait from the server.
 */
export function useBriefingSetup(onWait: (seconds: number) => void): { settingUp: boolean } {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const store = useStore<RootState>();
  const leaveForDashboard = useEffectEvent(() => navigate("/dashboard", { replace: true }));
  const reportWait = useEffectEvent((seconds: number) => onWait(seconds));
  const [settingUp, setSettingUp] = useState(true);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    let left = false;
    const isLeft = () => left;
    const state = store.getState();
    const meta = selectExamMeta(state);
    const student = selectStudent(state);

    const leaveFor = (message: string | null) => {
      if (message) dispatch(setNotification(newNotification("error", message)));
      leaveForDashboard();
    };

    async function run() {
      if (!meta.name) return leaveFor(null);
      if (!meta.questionIds || meta.questionIds.length === 0) return leaveFor(NOT_REGISTERED);
      // A paper on its way to being sat has no result yet: whatever is stored is an earlier
      // paper's (perhaps another student's on a shared computer) and must never stand for this one.
      dispatch(setResult({}));
      // A reload on this screen shows what is stored; responses missing (a full local storage
      // dropped them) are fetched again with the session.
      if (meta.sessionId && selectPaper(state).length > 0 && selectResponses(state).length > 0) {
        setSettingUp(false);
        return;
      }

      const { session, error } = await startSession(
        { exam: meta.examId, examType: meta.examTypeId, student: student.id, school: student.school?.id },
        isLeft,
      );
      if (left) return;
      if (!session?.sessionId) {
        return leaveFor(error && isPermanentGraphQLError(error) ? error.message : START_FAILED);
      }
      dispatch(resetNotification());
      reportWait(briefingWaitSecs(session));

      const { data } = await runQuery<{ examQuestions: QuestionPaper | null }>(EXAM_QUESTIONS, {
        variables: { input: { questions: meta.questionIds } },
      });
      if (left) return;
      const downloaded = data?.examQuestions ?? [];
      if (downloaded.length === 0) return leaveFor(NOT_REGISTERED);

      const effective = effectiveSettings(meta);
      const seed = typeof session.shuffleSeed === "number" ? session.shuffleSeed : Date.now();
      const paper = shufflePaper(downloaded, {
        subjects: effective.shuffleSubjects,
        sections: effective.shuffleSections,
        questions: effective.shuffleQuestions,
        options: effective.shuffleOptions,
        seed,
      });
      const remaining = remainingSecs(session);
      dispatch(
        setExam(
          examMetaAfterSetup(meta, {
            remainingSecs: remaining,
            sessionId: session.sessionId,
            minBriefingWaitSecs: session.minBriefingWaitSecs,
            lastTarget: session.lastTarget,
          }),
        ),
      );
      dispatch(setExamQuestions(paper));
      // Answers given here that no save carried (the window closed while the server was away) win
      // over the server's copy, and the next save sends them.
      dispatch(restoreUnsavedAnswers(session.sessionId, restoreResponses(paper, session.responses)));
      setSettingUp(false);
    }

    void run();
    return () => {
      left = true;
    };
  }, [dispatch, store]);

  return { settingUp };
}
