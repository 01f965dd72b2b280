// The practice hand-in of the exam screen:
//
//   const scorePractice = usePracticeScoring();
//   scorePractice()   // from the one submission point, for an attempt whose meta has practiceMode
//
// Stores the score as the result and opens the practice result; a failure shows the status card of
// type "error", whose button scores again. One scoring at a time; nothing happens after leaving.
// It does not put the screen into its "being handed in" state: that belongs to a real hand-in.
import { useCallback, useEffect, useRef } from "react";
import { useStore } from "react-redux";
import { useNavigate } from "react-router";
import { setResult } from "../../store/ExamStore";
import { resetStatus, setStatus } from "../../store/PortalStore";
import type { AppStore } from "../../store/Store";
import { scorePracticeAttempt } from "./practiceScoring";

export function usePracticeScoring(): () => void {
  const store = useStore() as AppStore;
  const navigate = useNavigate();
  const scoring = useRef(false);
  const left = useRef(false);
  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
    };
  }, []);

  return useCallback(() => {
    if (scoring.current) return;
    scoring.current = true;
    void scorePracticeAttempt(store.getState()).then((outcome) => {
      scoring.current = false;
      if (left.current) return;
      if ("error" in outcome) {
        store.dispatch(setStatus({ message: outcome.error, type: "error" }));
        return;
      }
      store.dispatch(setResult(outcome.result));
      store.dispatch(resetStatus());
      navigate("/practice-result");
    });
  }, [store, navigate]);
}
