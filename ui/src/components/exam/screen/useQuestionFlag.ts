// Flagging a question for the teacher, the exam screen's intent:
//
//   const { flag, toggleFlag, setComment, submitFlag } = useQuestionFlag(scope);
//
// One flag panel is open at a time; its comment is dropped whenever `scope` (the page shown)
// changes, so a comment typed for one question is never sent against another. A refused flag
// keeps the panel and its comment for another try.
import { useCallback, useState } from "react";
import { setNotification } from "../../../store/NotificationStore";
import { selectExamMeta } from "../../../store/selectors";
import { useAppDispatch, useAppSelector } from "../../../store/Store";
import { serverMessage } from "../../../helpers/graphqlErrors";
import { newNotification } from "../../../helpers/notification";
import { runMutation } from "../../query/client";
import { FLAG_QUESTION } from "./operations";
import type { FlagState } from "./QuestionBlock";

const CLOSED: FlagState = { openFor: null, comment: "", sending: false };

export function useQuestionFlag(scope: string) {
  const dispatch = useAppDispatch();
  const meta = useAppSelector(selectExamMeta);
  const [flag, setFlag] = useState<FlagState>(CLOSED);
  // The questions reported in this sitting, so the pallet can say so; the server keeps the reports.
  const [flagged, setFlagged] = useState<ReadonlySet<string>>(() => new Set());
  const [lastScope, setLastScope] = useState(scope);
  if (scope !== lastScope) {
    setLastScope(scope);
    setFlag(CLOSED);
  }

  const toggleFlag = useCallback((questionId: string) => {
    setFlag((f) => (f.openFor === questionId ? CLOSED : { openFor: questionId, comment: "", sending: false }));
  }, []);
  const setComment = useCallback((comment: string) => setFlag((f) => ({ ...f, comment })), []);

  const submitFlag = useCallback(async () => {
    const comment = flag.comment.trim();
    if (!flag.openFor || comment === "" || flag.sending) return;
    setFlag((f) => ({ ...f, sending: true }));
    const input: Record<string, unknown> = {
      subQuestionId: flag.openFor,
      comment,
      context: meta.practiceMode ? "PRACTICE" : "EXAM",
    };
    if (!meta.practiceMode && meta.sessionId) input.sessionId = meta.sessionId;
    const { error } = await runMutation(FLAG_QUESTION, { variables: { input } });
    if (error) {
      setFlag((f) => ({ ...f, sending: false }));
      dispatch(setNotification(newNotification("error", serverMessage(error) || "Could not flag this question.")));
      return;
    }
    const reported = flag.openFor;
    setFlagged((set) => new Set(set).add(reported));
    setFlag(CLOSED);
    dispatch(setNotification(newNotification("success", "Thanks — this question has been flagged for your teacher to review.")));
  }, [flag, meta.practiceMode, meta.sessionId, dispatch]);

  return { flag, flagged, toggleFlag, setComment, submitFlag };
}
