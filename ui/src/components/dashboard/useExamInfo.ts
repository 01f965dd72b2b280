import { useEffect, useState } from "react";
import { setNotification } from "../../store/NotificationStore";
import { useAppDispatch } from "../../store/Store";
import { newNotification } from "../../helpers/notification";
import { runQuery } from "../query/client";
import type { ExamInfo } from "../../records/examRecords";
import {
  EXAM_INFO_LOADED,
  EXAM_INFO_MAX_RETRIES,
  EXAM_INFO_NO_EXAM,
  EXAM_INFO_RETRY_DELAY_MS,
  EXAM_INFO_RETRYING,
  examInfoFailureText,
} from "./examInfoMessages";
import { EXAM_INFO } from "./operations";

/**
 * Loads the active exam's info: the first request may come from the response cache; after a
 * failure it is asked again from the server 10 s after the last attempt settled, 4 times at most.
 */
export function useExamInfo(examId: string | undefined, studentClass: number | undefined) {
  const dispatch = useAppDispatch();
  const [exam, setExam] = useState<ExamInfo | undefined>(undefined);
  const [loading, setLoading] = useState(examId !== undefined);

  useEffect(() => {
    if (examId === undefined) {
      dispatch(setNotification(newNotification("error", EXAM_INFO_NO_EXAM)));
      return;
    }
    let left = false;
    let timer: number | undefined;

    async function attempt(number: number) {
      if (number > 0) dispatch(setNotification(newNotification("loading", EXAM_INFO_RETRYING)));
      setLoading(true);
      const input: Record<string, unknown> = { id: examId, queryType: "cbt" };
      if (studentClass !== undefined) input.studentClass = studentClass;
      const { data, error } = await runQuery<{ exam: ExamInfo | null }>(EXAM_INFO, {
        variables: { input },
        fetchPolicy: number === 0 ? "cache-first" : "network-only",
      });
      if (left) return;
      setLoading(false);
      if (data?.exam) {
        setExam(data.exam);
        dispatch(setNotification(newNotification("success", EXAM_INFO_LOADED)));
        return;
      }
      dispatch(setNotification(newNotification("error", examInfoFailureText(number, error ? error.message : ""))));
      if (number < EXAM_INFO_MAX_RETRIES) {
        timer = window.setTimeout(() => void attempt(number + 1), EXAM_INFO_RETRY_DELAY_MS);
      }
    }

    void attempt(0);
    return () => {
      left = true;
      window.clearTimeout(timer);
    };
  }, [examId, studentClass, dispatch]);

  return { exam, loading };
}
