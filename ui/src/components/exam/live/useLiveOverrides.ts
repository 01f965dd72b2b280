// Invigilators' live overrides on the exam screen.
//
//   const { applyLiveOverride } = useLiveOverrides({
//     sessionId: exam.sessionId, examTypeId: exam.examTypeId,
//     submitting,                          // true while a submission is on its way
//     onForceSubmit: () => { doSave(); submitExam(); },
//   });
//
// Joins the paper's room, applies every session row the channel delivers for this session, and
// after each return of the channel to "connected" fetches the session once and applies it, so a
// pause, resume, hand-in or extension issued while the channel was down still takes effect.
// A pause sets the store's `paused` (the screen's periodic save and the clock follow it); no
// `sessionId` or `examTypeId` (practice) means no room and no resync.
import { useCallback, useEffect, useRef } from "react";
import { useStore } from "react-redux";
import { setExam, setPaused } from "../../../store/ExamStore";
import { setNotification } from "../../../store/NotificationStore";
import type { AppStore } from "../../../store/Store";
import { newNotification } from "../../../helpers/notification";
import { runQuery, type GraphQLClient } from "../../query/client";
import {
  getConnectionStateSource,
  getLiveChannel,
  useStudentExamSession,
  type ConnectionStateSource,
  type LiveSocket,
  type SessionFeed,
} from "../../query/liveChannel";
import { isReconnection } from "../../query/liveChannelState";
import {
  EXTENDED_NOTICE,
  extendedMeta,
  forceSubmitNotice,
  planLiveOverride,
  RESUMED_NOTICE,
  type ForcedStatus,
  type SessionSnapshot,
} from "./liveOverride";
import { EXISTING_SESSION_RESYNC } from "./operations";

export interface LiveOverridesOptions {
  sessionId: string | null | undefined;
  examTypeId: string | null | undefined;
  /** True while a submission is on its way; a force-submit meeting one is dropped. */
  submitting: boolean;
  /** Save, then submit; called once per force-submit, after its notice. */
  onForceSubmit: (status: ForcedStatus) => void;
  socket?: LiveSocket;
  source?: ConnectionStateSource;
  client?: GraphQLClient;
}

export interface LiveOverrides {
  /** The session feed of the live channel. */
  feed: SessionFeed;
  /** Applies one snapshot (a channel row or a resync record); the store's newest values are read. */
  applyLiveOverride: (snapshot: SessionSnapshot | null | undefined) => void;
}

interface ResyncAnswer {
  existingSession: SessionSnapshot | null;
}

export function useLiveOverrides({
  sessionId,
  examTypeId,
  submitting,
  onForceSubmit,
  socket = getLiveChannel(),
  source = getConnectionStateSource(),
  client,
}: LiveOverridesOptions): LiveOverrides {
  const store = useStore() as AppStore;
  // None at entry: the first `extraTimeSecs` seen is never taken for an extension.
  const baseline = useRef<number | null>(null);
  // Raised the moment a force-submit is handed over, before the screen's own flag has rendered,
  // so a second copy of the snapshot arriving in between is dropped too.
  const submittingRef = useRef(submitting);
  useEffect(() => {
    submittingRef.current = submitting;
  }, [submitting]);
  // One force-submit per entry of the screen. The server broadcasts the session again when the
  // hand-in it ordered reaches it, and that copy can land after the hand-in has come back and before
  // the screen is gone, when nothing is on its way any more; from the first hand-over on, the
  // submission's own retries and status card own the hand-in.
  const handedOver = useRef(false);
  const onForceSubmitRef = useRef(onForceSubmit);
  useEffect(() => {
    onForceSubmitRef.current = onForceSubmit;
  }, [onForceSubmit]);

  const applyLiveOverride = useCallback(
    (snapshot: SessionSnapshot | null | undefined) => {
      const state = store.getState();
      const studentId = state.student.student.id;
      const plan = planLiveOverride(snapshot, {
        studentId: typeof studentId === "string" ? studentId : null,
        sessionId,
        paused: state.exam.paused,
        submitting: submittingRef.current || handedOver.current,
        baseline: baseline.current,
      });
      baseline.current = plan.baseline;
      for (const step of plan.steps) {
        switch (step.kind) {
          case "pause":
            store.dispatch(setPaused(true));
            break;
          case "resume":
            store.dispatch(setPaused(false));
            store.dispatch(setNotification(newNotification("success", RESUMED_NOTICE)));
            break;
          case "forceSubmit":
            store.dispatch(setNotification(newNotification("error", forceSubmitNotice(step.status))));
            submittingRef.current = true;
            handedOver.current = true;
            onForceSubmitRef.current(step.status);
            store.dispatch(setPaused(false));
            break;
          case "extend": {
            const { exam } = store.getState();
            if (Object.keys(exam.exam).length === 0) break;
            store.dispatch(setExam(extendedMeta(exam.exam, exam.time ?? 0, step.deltaSecs)));
            store.dispatch(setNotification(newNotification("success", EXTENDED_NOTICE)));
            break;
          }
          default:
            step satisfies never;
        }
      }
    },
    [store, sessionId],
  );

  const lastRow = useRef<SessionFeed["session"]>(null);
  const onFeed = useCallback(
    (next: SessionFeed) => {
      if (next.session === lastRow.current) return;
      lastRow.current = next.session;
      applyLiveOverride(next.session);
    },
    [applyLiveOverride],
  );
  const feed = useStudentExamSession(sessionId, examTypeId, { socket, source, onFeed });

  useEffect(() => {
    if (!sessionId || !examTypeId) return;
    let gone = false;
    const unsubscribe = source.subscribe((state, previous) => {
      if (!isReconnection(previous, state)) return;
      const studentId = store.getState().student.student.id;
      if (typeof studentId !== "string" || !studentId) return;
      void runQuery<ResyncAnswer>(
        EXISTING_SESSION_RESYNC,
        { variables: { examType: examTypeId, student: studentId }, fetchPolicy: "network-only" },
        client,
      ).then(({ data, error }) => {
        if (error) console.error("Resync of the exam session failed:", error);
        else if (!gone && data?.existingSession) applyLiveOverride(data.existingSession);
      });
    });
    return () => {
      gone = true;
      unsubscribe();
    };
  }, [sessionId, examTypeId, source, store, client, applyLiveOverride]);

  return { feed, applyLiveOverride };
}
