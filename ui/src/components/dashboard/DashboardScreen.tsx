import { useEffect } from "react";
import { useStore } from "react-redux";
import { Link, useNavigate } from "react-router";
import { setExam } from "../../store/ExamStore";
import { resetNotification, setNotification } from "../../store/NotificationStore";
import { settleAfterPractice } from "../../store/practiceExam";
import { selectStudent } from "../../store/selectors";
import { useAppDispatch, useAppSelector, type AppStore } from "../../store/Store";
import { useBackStepLock } from "../hooks/useBackStepLock";
import { NameCase } from "../../helpers/casing";
import { newNotification } from "../../helpers/notification";
import { NotificationLayer } from "../portal/NotificationLayer";
import "../styles/dashboard/Dashboard.css";
import { DateControl } from "../ui/DateControl";
import { ChartIcon, ChevronRightIcon, CogIcon, PlayIcon, SparkIcon } from "../ui/icons";
import { RenderHTML } from "../ui/RenderHTML";
import {
  activeExamId,
  formatTimeAllowed,
  ineligibleReason,
  startButtonOf,
  startRefusal,
} from "./dashboardRules";
import { examMetaFromDashboard } from "../../records/examMeta";
import type { ExamInfo } from "../../records/examRecords";
import { StudentDetails } from "./StudentDetails";
import { useExamInfo } from "./useExamInfo";
import { NO_PAPER, usePaperChoice } from "./usePaperChoice";

const NO_ACTIVE_EXAM = "Your school doesn't have an active exam. Contact your school administrator for more info.";
const NO_PAPERS = "You have no questions for this exam. Contact your school administrator for more info.";

/** Where a signed-in student picks a paper of the school's active exam and starts or resumes it. */
export default function DashboardScreen() {
  useBackStepLock();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  // Back here with practice still in the exam section (a restart or a back step in the middle of
  // it), the real exam it displaced is put back first.
  const store = useStore() as AppStore;
  useEffect(() => settleAfterPractice(store), [store]);
  const student = useAppSelector(selectStudent);
  const examId = activeExamId(student);
  const { exam, loading } = useExamInfo(examId, student.class?.class?.class);

  const { paperId, questionIds, session, checking, choosePaper } = usePaperChoice(exam, student);

  const reason = exam ? ineligibleReason(exam, student) : null;
  const button = startButtonOf(exam, paperId !== null, checking, session);

  function start() {
    if (checking) return;
    const refusal = startRefusal({ exam, student, paperId, session, questionIds });
    if (refusal) {
      dispatch(setNotification(newNotification("error", refusal)));
      return;
    }
    const paper = exam?.types?.find((t) => t.id === paperId);
    if (!exam || !paper) return;
    dispatch(resetNotification());
    dispatch(setExam(examMetaFromDashboard(exam, paper, questionIds)));
    navigate("/briefing");
  }

  return (
    <div className="dashboard" data-screen="Dashboard">
      <NotificationLayer />
      <main className="dashboard-main">
        <header className="dashboard-head">
          <h1>Welcome back, {NameCase(student.lastName ?? "")}</h1>
          <nav className="dashboard-links">
            <Link to="/my-results" className="pill">
              <ChartIcon /> My results
            </Link>
            <Link to="/settings" className="pill pill-outline">
              <CogIcon /> Settings
            </Link>
            <DateControl />
          </nav>
        </header>

        <section className="dashboard-banner">
          <div>
            <h2>Good Day!</h2>
            <p>You are almost ready to take the test. Read the instructions carefully before continuing.</p>
          </div>
          <div className="dashboard-prep">
            <span className="dashboard-prep-label">Get ready first (optional)</span>
            <Link to="/practice" className="prep-link prep-tutorial">
              <PlayIcon size="1.6rem" />
              <span>
                <strong>Take the interface tutorial</strong>
                <small>A short walk through the exam screen</small>
              </span>
              <ChevronRightIcon />
            </Link>
            <Link to="/practice-setup" className="prep-link prep-practice">
              <SparkIcon size="1.6rem" />
              <span>
                <strong>Generate a practice exam</strong>
                <small>Pick a subject and practise. Nothing is saved</small>
              </span>
              <ChevronRightIcon />
            </Link>
          </div>
        </section>

        <section className="dashboard-info">
          <PapersPanel exam={exam} loading={loading} hasActiveExam={examId !== undefined} />
          <div className="dashboard-panel">
            <h2>Instructions</h2>
            {loading && !exam && <p>Exam instructions will appear here.</p>}
            {examId === undefined && <p>{NO_ACTIVE_EXAM}</p>}
            {exam && <RenderHTML html={exam.instructions} className="dashboard-instructions" />}
          </div>
        </section>

        <section className="dashboard-actions">
          {exam && reason ? (
            <p className="dashboard-ineligible">{reason}</p>
          ) : (
            <>
              <select
                className="dashboard-select"
                aria-label="Exam type"
                value={paperId ?? NO_PAPER}
                onChange={(e) => choosePaper(e.target.value)}
              >
                <option value={NO_PAPER}>Select Exam Type</option>
                {(exam?.types ?? []).map((t) => (
                  <option key={t.id} value={t.id}>
                    {NameCase(t.type)}
                  </option>
                ))}
              </select>
              <div className="dashboard-start">
                {button.badge && <span className={`attempt-badge ${button.badge.tone}`}>{button.badge.text}</span>}
                <button
                  type="button"
                  className="start-button"
                  disabled={button.disabled}
                  aria-disabled={button.disabled}
                  onClick={start}
                >
                  {button.label}
                </button>
              </div>
            </>
          )}
        </section>
      </main>
      <StudentDetails />
    </div>
  );
}

function PapersPanel({ exam, loading, hasActiveExam }: { exam?: ExamInfo; loading: boolean; hasActiveExam: boolean }) {
  const papers = exam?.types ?? [];
  return (
    <div className="dashboard-panel">
      {exam && <h2>{NameCase(exam.name)}</h2>}
      {loading && <p>Getting exam info</p>}
      {!loading && exam && papers.length === 0 && <p>{NO_PAPERS}</p>}
      {!hasActiveExam && <p>{NO_ACTIVE_EXAM}</p>}
      {papers.map((paper) => (
        <article key={paper.id} className="paper-card">
          <header>
            <h3>{NameCase(paper.type)}</h3>
            <span>{formatTimeAllowed(paper.timeAllowed)}</span>
          </header>
          {(paper.questions ?? []).map((sp) => (
            <p key={sp.id} className="paper-line">
              <span>
                {NameCase(sp.subject?.name ?? "")} - {NameCase(sp.paper ?? "")}
              </span>
              <span>
                Total Questions: <b>{sp.totalQuestions ?? 0}</b>
              </span>
            </p>
          ))}
        </article>
      ))}
    </div>
  );
}
