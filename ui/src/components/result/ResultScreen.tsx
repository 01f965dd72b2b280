import { Navigate } from "react-router";
import { selectExamMeta, selectResult } from "../../store/selectors";
import { useAppSelector } from "../../store/Store";
import { useBackStepLock } from "../hooks/useBackStepLock";
import { StudentDetails } from "../dashboard/StudentDetails";
import type { ReviewItem } from "../../records/examRecords";
import { resultHasGrades } from "../../records/result";
import "../styles/result/Result.css";
import { AnswerReview } from "./AnswerReview";
import { GradeTable } from "./GradeTable";
import { gradeShowScore } from "./gradeTable";

const COMPLETED = "You have successfully completed your exam. This is how you performed.";
const SUBMITTED = "Your response has been submitted successfully. For details on your performance, kindly reach out to your school administrator.";

/**
 * Where the student lands after handing a paper in. A final screen: nothing here leads back to
 * the exam or the dashboard, and no notice is drawn, so one raised on the way here stays unseen.
 */
export default function ResultScreen() {
  useBackStepLock();
  const result = useAppSelector(selectResult);
  const meta = useAppSelector(selectExamMeta);

  // Without grades nothing was handed in on this computer: there is nothing to show.
  if (!resultHasGrades(result)) return <Navigate to="/dashboard" replace />;

  // The result is read back from local storage as written; stray entries are not questions.
  const review = Array.isArray(result.review)
    ? result.review.filter((item): item is ReviewItem => typeof item === "object" && item !== null)
    : [];
  return (
    <div className="result" data-screen="Result">
      <StudentDetails />
      <main className="result-main">
        <div className="result-content">
          {gradeShowScore(meta) ? (
            <>
              <p className="result-intro" data-route-heading>{COMPLETED}</p>
              <GradeTable />
            </>
          ) : (
            <p className="result-message" data-route-heading>{SUBMITTED}</p>
          )}
          {review.length > 0 && <AnswerReview items={review} />}
        </div>
      </main>
    </div>
  );
}
