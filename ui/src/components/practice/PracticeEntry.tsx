import { useEffect, useRef } from "react";
import { useStore } from "react-redux";
import { useNavigate } from "react-router";
import { setNotification } from "../../store/NotificationStore";
import { beginPractice, buildPracticeExamMeta, buildPracticeQuestions, PRACTICE_NO_ROOM } from "../../store/practiceExam";
import type { AppStore } from "../../store/Store";
import { newNotification } from "../../helpers/notification";
import "../styles/practice/Practice.css";

/**
 * The tutorial's way in ("/practice"): backs a real exam in hand up, seeds the three-question
 * paper and opens the exam screen in place of this entry. Runs once per visit.
 */
export default function PracticeEntry() {
  const store = useStore() as AppStore;
  const navigate = useNavigate();
  const done = useRef(false);
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    if (!beginPractice(store, buildPracticeExamMeta(), buildPracticeQuestions())) {
      store.dispatch(setNotification(newNotification("error", PRACTICE_NO_ROOM)));
      navigate("/dashboard", { replace: true });
      return;
    }
    navigate("/exam", { replace: true });
  }, [store, navigate]);

  return (
    <div className="practice-page" data-screen="PracticeEntry">
      <div className="practice-column practice-column-wide practice-preparing">
        <p>Preparing your practice exam…</p>
      </div>
    </div>
  );
}
