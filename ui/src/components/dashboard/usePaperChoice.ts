// The paper chosen on the dashboard and its session:
//
//   const { paperId, questionIds, session, checking, choosePaper } = usePaperChoice(exam, student);
//
// Choosing a paper asks the server for the student's session on it; only the answer for the paper
// still chosen counts, so a late answer for one chosen before never lands on another (or on the
// placeholder). A failed check counts as no session.
import { useCallback, useEffect, useRef, useState } from "react";
import { runQuery } from "../query/client";
import type { ExamInfo, StudentRecord } from "../../records/examRecords";
import { questionIdsFor, type SessionInfo } from "./dashboardRules";
import { EXISTING_SESSION } from "./operations";

/** The selector's placeholder value. */
export const NO_PAPER = "select";

export interface PaperChoice {
  paperId: string | null;
  questionIds: string[];
  session: SessionInfo | null;
  checking: boolean;
  choosePaper: (value: string) => void;
}

export function usePaperChoice(exam: ExamInfo | undefined, student: StudentRecord): PaperChoice {
  const [paperId, setPaperId] = useState<string | null>(null);
  const [questionIds, setQuestionIds] = useState<string[]>([]);
  const [session, setSession] = useState<SessionInfo | null>(null);
  const [checking, setChecking] = useState(false);
  // Each choice gets the next number; an answer carrying an older number is dropped.
  const choice = useRef(0);
  useEffect(
    () => () => {
      choice.current += 1;
    },
    [],
  );

  const choosePaper = useCallback(
    (value: string) => {
      const mine = ++choice.current;
      setSession(null);
      setChecking(false);
      if (value === NO_PAPER) {
        setPaperId(null);
        setQuestionIds([]);
        return;
      }
      setPaperId(value);
      const paper = exam?.types?.find((t) => t.id === value);
      setQuestionIds(paper && exam ? questionIdsFor(paper, exam, student) : []);
      if (!student.id) return;
      setChecking(true);
      void runQuery<{ existingSession: SessionInfo | null }>(EXISTING_SESSION, {
        variables: { examType: value, student: student.id },
        fetchPolicy: "network-only",
      }).then(({ data }) => {
        if (choice.current !== mine) return;
        setSession(data?.existingSession ?? null);
        setChecking(false);
      });
    },
    [exam, student],
  );

  return { paperId, questionIds, session, checking, choosePaper };
}
