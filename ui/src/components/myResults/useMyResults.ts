import { useCallback, useEffect, useState } from "react";
import type { ExamResult, Grade, ReviewItem } from "../../records/examRecords";
import { runQuery } from "../query/client";
import { MY_EXAM_RESULT, MY_EXAM_RESULTS } from "./operations";
import type { ResultRow } from "./resultRows";

/** One request's life on a screen: asked, answered, or failed with the error's message. */
export type Fetched<T> = { state: "loading" } | { state: "failed"; message: string } | { state: "shown"; value: T };

/** A handed-in paper's page as the server answers it. */
export interface ResultDetail extends Omit<ResultRow, "percentage"> {
  showScore?: boolean | null;
  showCorrectAnswers?: boolean | null;
  grades?: Grade[] | null;
  review?: ReviewItem[] | null;
}

/** The result record of a paper's page, in the shape the grade table and the review take. */
export function detailResult(detail: ResultDetail): ExamResult {
  return { grades: detail.grades ?? [], review: detail.review ?? [] };
}

/**
 * The answer to the request named `key`, asked by `ask` from the server each time `key` changes
 * (and on every visit, since the screen mounts again); loading until that request has settled.
 */
function useFetched<T>(key: string, ask: () => Promise<Fetched<T>>): Fetched<T> {
  const [answer, setAnswer] = useState<{ key: string; fetched: Fetched<T> } | null>(null);
  useEffect(() => {
    let left = false;
    void ask().then((fetched) => {
      if (!left) setAnswer({ key, fetched });
    });
    return () => {
      left = true;
    };
    // `ask` is rebuilt on each render; the request changes exactly when `key` does.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return answer?.key === key ? answer.fetched : { state: "loading" };
}

/** The student's handed-in papers, asked from the server on every visit; `retry` asks again. */
export function useMyExamResults(): { list: Fetched<ResultRow[]>; retry: () => void } {
  const [asked, setAsked] = useState(0);
  const list = useFetched(`list-${asked}`, async () => {
    const { data, error } = await runQuery<{ myExamResults: ResultRow[] | null }>(MY_EXAM_RESULTS, { fetchPolicy: "network-only" });
    if (error) return { state: "failed", message: error.message };
    return { state: "shown", value: data?.myExamResults ?? [] };
  });
  return { list, retry: useCallback(() => setAsked((n) => n + 1), []) };
}

/** One handed-in paper, asked from the server on every visit; null when the server has none for this student. */
export function useMyExamResult(sessionId: string): Fetched<ResultDetail | null> {
  return useFetched(`paper-${sessionId}`, async () => {
    const { data, error } = await runQuery<{ myExamResult: ResultDetail | null }>(MY_EXAM_RESULT, {
      variables: { sessionId },
      fetchPolicy: "network-only",
    });
    if (error) return { state: "failed", message: error.message };
    return { state: "shown", value: data?.myExamResult ?? null };
  });
}
