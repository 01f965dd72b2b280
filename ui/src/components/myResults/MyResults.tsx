import { Link, useParams } from "react-router";
import { StudentDetails } from "../dashboard/StudentDetails";
import { AnswerReview } from "../result/AnswerReview";
import { GradeTable } from "../result/GradeTable";
import "../styles/result/Result.css";
import "../styles/myResults/MyResults.css";
import { ChevronRightIcon, ClockIcon } from "../ui/icons";
import { BackButton } from "./BackButton";
import { handedInLine, heldText, resultDateTime, resultMark, resultTitle, type ResultRow } from "./resultRows";
import { detailResult, useMyExamResult, useMyExamResults, type ResultDetail } from "./useMyResults";

const NO_RESULTS = "You haven't handed in any exam papers yet.";
const NOT_FOUND = "Result not found.";
const SCORES_HIDDEN = "Your school doesn't show scores for this exam. Ask your teacher for your result.";

/**
 * The student's handed-in papers ("/my-results") and one paper's page ("/my-results/:sessionId"),
 * in the result screen's frame. Everything comes fresh from the server; failures show in the page.
 */
export default function MyResults() {
  const { sessionId } = useParams();
  return (
    <div className="result" data-screen="My results">
      <StudentDetails />
      <main className="result-main">
        <div className="my-results">{sessionId === undefined ? <ResultList /> : <ResultPaper sessionId={sessionId} />}</div>
      </main>
    </div>
  );
}

function ResultList() {
  const { list, retry } = useMyExamResults();
  return (
    <>
      <BackButton to="/dashboard">Back to dashboard</BackButton>
      <h1 className="my-results-title">My results</h1>
      {list.state === "loading" && <p className="my-results-note">Loading your results…</p>}
      {list.state === "failed" && (
        <div className="my-results-failed" role="alert">
          <p>{list.message}</p>
          <button type="button" className="my-results-retry" onClick={retry}>
            Try again
          </button>
        </div>
      )}
      {list.state === "shown" && list.value.length === 0 && <p className="my-results-note">{NO_RESULTS}</p>}
      {list.state === "shown" && list.value.length > 0 && (
        <ul className="my-results-list">
          {list.value.map((row) => (
            <li key={row.sessionId}>
              <ResultRowLink row={row} />
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function ResultRowLink({ row }: { row: ResultRow }) {
  const mark = resultMark(row);
  return (
    <Link to={`/my-results/${encodeURIComponent(row.sessionId)}`} className="my-results-row" data-session={row.sessionId}>
      <span className="my-results-row-text">
        <strong className="my-results-row-title">{resultTitle(row)}</strong>
        <small className="my-results-row-line">{handedInLine(row)}</small>
      </span>
      {mark.kind === "score" && <span className="my-results-score">{mark.text}</span>}
      {mark.kind === "released" && <span className="my-results-tag my-results-tag-released">Released</span>}
      {mark.kind === "held" && (
        <span className="my-results-tag my-results-tag-held">
          <ClockIcon /> Not out yet
        </span>
      )}
      <ChevronRightIcon className="my-results-chevron" />
    </Link>
  );
}

function ResultPaper({ sessionId }: { sessionId: string }) {
  const paper = useMyExamResult(sessionId);
  return (
    <>
      <BackButton to="/my-results">All my results</BackButton>
      {paper.state === "loading" && <p className="my-results-note">Loading…</p>}
      {paper.state === "failed" && (
        <p className="my-results-note" role="alert">
          {paper.message}
        </p>
      )}
      {paper.state === "shown" && paper.value === null && (
        <p className="my-results-note" role="alert">
          {NOT_FOUND}
        </p>
      )}
      {paper.state === "shown" && paper.value !== null && <PaperResult detail={paper.value} />}
    </>
  );
}

function PaperResult({ detail }: { detail: ResultDetail }) {
  const result = detailResult(detail);
  const review = result.review ?? [];
  return (
    <>
      <header className="my-results-paper-head">
        <h1 className="my-results-title">{resultTitle(detail)}</h1>
        <p className="my-results-row-line">Handed in {resultDateTime(detail.submittedAt)}</p>
      </header>
      {!detail.released ? (
        <p className="my-results-box">{heldText(detail.releasesOn)} Check back later.</p>
      ) : detail.showScore ? (
        <GradeTable result={result} showCorrectAnswers={detail.showCorrectAnswers === true} />
      ) : (
        <p className="my-results-box">{SCORES_HIDDEN}</p>
      )}
      {review.length > 0 && <AnswerReview items={review} />}
    </>
  );
}
