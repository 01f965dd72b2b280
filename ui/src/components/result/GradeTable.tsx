import type { ExamResult } from "../../records/examRecords";
import { resultGrades } from "../../records/result";
import { NameCase } from "../../helpers/casing";
import { selectExamMeta, selectResult } from "../../store/selectors";
import { useAppSelector } from "../../store/Store";
import "../styles/result/GradeTable.css";
import { GradeBadge, PercentBar } from "./GradeBadge";
import { gradeFigure, gradeFooter, gradeOverall, gradeShowCorrectAnswers, gradeTableContent } from "./gradeTable";

const NO_RESULT = "No result data available. Please contact your school administrator.";
const WITHHELD = "Your exam has been submitted successfully. Results will be released by your school administrator.";

export interface GradeTableProps {
  /** A past paper's result; the stored result of the paper just handed in when not given. */
  result?: ExamResult;
  /** Whether the school shows the answers; the exam meta's flag when not given. */
  showCorrectAnswers?: boolean;
}

/** The scores of one handed-in paper: the overall figure weighted by marks, and a row per subject. */
export function GradeTable({ result, showCorrectAnswers }: GradeTableProps) {
  const stored = useAppSelector(selectResult);
  const meta = useAppSelector(selectExamMeta);
  const shown = result ?? stored;
  const showAnswers = showCorrectAnswers ?? gradeShowCorrectAnswers(meta);
  const grades = resultGrades(shown);
  const content = gradeTableContent(grades);

  if (content === "empty") return <p className="grade-message">{NO_RESULT}</p>;
  if (content === "withheld") return <p className="grade-message">{WITHHELD}</p>;

  const overall = gradeOverall(grades);
  const hasReview = Array.isArray(shown.review) && shown.review.length > 0;
  const footer = gradeFooter(grades, hasReview, showAnswers);

  return (
    <section className="grade-table" aria-label="Grade table">
      <div className="grade-summary">
        <div className="grade-summary-figure">
          <p className="grade-overall">
            <span className="grade-overall-number">{overall}</span>
            <span className="grade-overall-sign">%</span>
          </p>
          <p className="grade-overall-label">Overall Score</p>
        </div>
        <GradeBadge percentage={overall} size="large" />
        <PercentBar percentage={overall} />
      </div>

      <table className="grade-rows">
        <thead>
          <tr>
            <th scope="col">Subject</th>
            <th scope="col">Questions</th>
            <th scope="col">Points</th>
            <th scope="col">Score</th>
            <th scope="col">Grade</th>
          </tr>
        </thead>
        <tbody>
          {grades.map((grade, index) => {
            const percentage = grade.percentage ?? 0;
            const name = grade.subject?.name;
            return (
              <tr key={grade.id ?? index}>
                <td className="grade-subject">{name ? NameCase(name) : "Unknown"}</td>
                <td>{gradeFigure(grade.totalQuestions)}</td>
                <td>{gradeFigure(grade.totalPoints)}</td>
                <td className="grade-score">
                  <span>{percentage}%</span>
                  <PercentBar percentage={percentage} />
                </td>
                <td>
                  <GradeBadge percentage={percentage} />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>

      {footer && <p className="grade-footer">{footer}</p>}
    </section>
  );
}
