// The exam screen's security guards.
//
//   useExamSecurity({ settings: exam.settings?.security, sessionId: exam.sessionId, onAutoSubmitted: submitExam });
//
// While mounted: hiding the page, copy/cut/paste and leaving fullscreen are violations as the
// settings say (fullscreenWatch.ts: what leaving fullscreen is in a browser and in the host's
// window); each shows its notice at once and, with a `sessionId`, is reported at once. When
// the server answers that it has handed the exam in, `onAutoSubmitted` hands the student's answers
// in through the screen's one submission point, which brings this session's result and opens
// "/result"; the screen is not left before that. The context menu is cancelled with copy/paste;
// Ctrl+Shift+I always.
import { useCallback, useEffect, useRef } from "react";
import { useDispatch } from "react-redux";
import { setNotification } from "../../../store/NotificationStore";
import { newNotification } from "../../../helpers/notification";
import { runMutation, type GraphQLClient } from "../../query/client";
import { REPORT_VIOLATION } from "./operations";
import { examSignInGate, isSignedOut } from "../signInAgain/signInGate";
import { getHostBridge } from "../../hooks/hostBridge";
import { watchFullscreen } from "./fullscreenWatch";
import {
  AUTO_SUBMITTED_NOTICE,
  isDevToolsShortcut,
  securityGuards,
  violationNotice,
  type ExamSecurityFlags,
  type ViolationType,
} from "./securityRules";

export interface ExamSecurityOptions {
  /** The exam meta's `settings.security`. */
  settings: ExamSecurityFlags | null | undefined;
  /** The exam meta's `sessionId`; without one (practice) violations are shown but not reported. */
  sessionId: string | null | undefined;
  /** Called when the server has handed the exam in: hands the answers in and shows this session's result. */
  onAutoSubmitted: () => void;
  client?: GraphQLClient;
}

interface ViolationAnswer {
  reportViolation: { violations: number; autoSubmitted: boolean };
}

export function useExamSecurity({ settings, sessionId, onAutoSubmitted, client }: ExamSecurityOptions): {
  recordViolation: (type: ViolationType) => void;
} {
  const dispatch = useDispatch();
  // Counted from the screen's entry, only for the notice; the server keeps the real count.
  const count = useRef(0);
  const onAutoSubmittedRef = useRef(onAutoSubmitted);
  useEffect(() => {
    onAutoSubmittedRef.current = onAutoSubmitted;
  }, [onAutoSubmitted]);

  const recordViolation = useCallback(
    (type: ViolationType) => {
      count.current += 1;
      dispatch(setNotification(newNotification("error", violationNotice(type, count.current))));
      if (!sessionId) return;
      const report = () =>
        void runMutation<ViolationAnswer>(REPORT_VIOLATION, { variables: { input: { sessionId, type } } }, client).then(
        ({ data, error }) => {
          // Refused for an ended sign-in: the report is sent again once the student has signed in.
          if (isSignedOut(error)) {
            void examSignInGate.request().then((signedIn) => signedIn && report());
            return;
          }
          if (error) {
            console.error("Could not report the violation:", error);
            return;
          }
          if (data?.reportViolation.autoSubmitted) {
            onAutoSubmittedRef.current();
            // Raised after the hand-in's own notice, so it is the one the student reads meanwhile.
            dispatch(setNotification(newNotification("error", AUTO_SUBMITTED_NOTICE)));
          }
        },
      );
      report();
    },
    [dispatch, sessionId, client],
  );

  const { hiding, copyPaste, fullscreen } = securityGuards(settings);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isDevToolsShortcut(event)) event.preventDefault();
    };
    document.addEventListener("keydown", onKey, true);
    return () => document.removeEventListener("keydown", onKey, true);
  }, []);

  useEffect(() => {
    if (!hiding) return;
    const onVisibility = () => {
      if (document.visibilityState === "hidden") recordViolation(hiding);
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, [hiding, recordViolation]);

  useEffect(() => {
    if (!copyPaste) return;
    // Capture phase on the document: this runs before any field or editor below sees the event,
    // and stopping it there keeps editors that insert pasted content themselves from acting.
    const onClipboard = (event: ClipboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      recordViolation("copy_paste");
    };
    const onContextMenu = (event: MouseEvent) => event.preventDefault();
    const types = ["copy", "cut", "paste"] as const;
    for (const type of types) document.addEventListener(type, onClipboard, true);
    document.addEventListener("contextmenu", onContextMenu, true);
    return () => {
      for (const type of types) document.removeEventListener(type, onClipboard, true);
      document.removeEventListener("contextmenu", onContextMenu, true);
    };
  }, [copyPaste, recordViolation]);

  useEffect(() => {
    if (!fullscreen) return;
    return watchFullscreen(getHostBridge() ? "window" : "page", () => recordViolation("exited_fullscreen"));
  }, [fullscreen, recordViolation]);

  return { recordViolation };
}
