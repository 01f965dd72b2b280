import { useStore } from "react-redux";
import { Navigate, useNavigate } from "react-router";
import { leavePractice, seedPracticeExam } from "../../store/practiceExam";
import { selectExamMeta, selectResult } from "../../store/selectors";
import { useAppSelector, type AppStore } from "../../store/Store";
import { useBackStepLock } from "../hooks/useBackStepLock";
import "../styles/practice/Practice.css";
import { isGeneratedPractice } from "./practiceScoring";
import { PracticeReview } from "./PracticeReview";
import { practiceReviewItems, practiceScoreText } from "./practiceReview";

/** After a practice attempt: its score, the review of a generated one, another go, and the way out. */
export default function PracticeResult() {
  useBackStepLock();
  const store = useStore() as AppStore;
  const navigate = useNavigate();
  const result = useAppSelector(selectResult);
  const meta = useAppSelector(selectExamMeta);
  const items = practiceReviewItems(result);

  // Only a practice attempt has a practice result; "Exit" here must never drop a real exam in hand.
  if (meta.practiceMode !== true) return <Navigate to="/dashboard" replace />;

  function again() {
    if (isGeneratedPractice(meta)) {
      navigate("/practice-setup", { replace: true });
      return;
    }
    // The backup taken when practice began stays: the meta in hand is the practice one now.
    seedPracticeExam(store);
    navigate("/exam", { replace: true });
  }

  function exit() {
    leavePractice(store);
    navigate("/dashboard", { replace: true });
  }

  return (
    <div className="practice-page" data-screen="PracticeResult">
      <div className="practice-column practice-column-wide">
        <p className="practice-banner" role="note">
          Practice exam — nothing was saved
        </p>
        <section className="practice-result-card">
          <h1>Practice complete</h1>
          <p className="practice-score" aria-label="Score">
            {practiceScoreText(result)}
          </p>
          <p className="practice-result-text">
            This was just a rehearsal — your real exam results are graded separately and this attempt was never sent to
            your school.
          </p>
          <div className="practice-result-actions">
            <button type="button" className="practice-button practice-button-outline" onClick={again}>
              Try practice again
            </button>
            <button type="button" className="practice-button" onClick={exit}>
              Exit
            </button>
          </div>
        </section>
        {items.length > 0 && <PracticeReview items={items} />}
      </div>
    </div>
  );
}
