import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { selectExamMeta, selectPaper, selectStudent } from "../../store/selectors";
import { useAppSelector } from "../../store/Store";
import { useBackStepLock } from "../hooks/useBackStepLock";
import { StudentDetails } from "../dashboard/StudentDetails";
import { NameCase } from "../../helpers/casing";
import { NotificationLayer } from "../portal/NotificationLayer";
import "../styles/exam/Briefing.css";
import { RenderHTML } from "../ui/RenderHTML";
import { BeginCountdown } from "./briefing/BeginCountdown";
import { adviceLines, beginButton, formatDuration, rulesInForce } from "./briefing/briefingRules";
import { useBeginExam } from "./briefing/useBeginExam";
import { useBriefingSetup } from "./briefing/useBriefingSetup";
import { effectiveSettings } from "../../records/settings";

/** Whole seconds left until `deadline` on the steady clock. */
const secsUntil = (deadline: number) => Math.max(0, Math.ceil((deadline - performance.now()) / 1000));

/** Between the dashboard and the exam: set-up, the rules, the briefing wait and Begin. */
export default function ExamBriefing() {
  useBackStepLock();
  const navigate = useNavigate();
  const meta = useAppSelector(selectExamMeta);
  const paper = useAppSelector(selectPaper);
  const student = useAppSelector(selectStudent);

  const [waitDeadline, setWaitDeadline] = useState<number | null>(null);
  const [waitSecsRemaining, setWaitSecsRemaining] = useState(0);
  const [confirmed, setConfirmed] = useState(false);

  const startWait = useCallback((seconds: number) => {
    const secs = Math.max(0, seconds);
    setWaitDeadline(performance.now() + secs * 1000);
    setWaitSecsRemaining(Math.ceil(secs));
  }, []);
  const { settingUp } = useBriefingSetup(startWait);

  useEffect(() => {
    if (waitDeadline === null) return;
    const timer = window.setInterval(() => setWaitSecsRemaining(secsUntil(waitDeadline)), 500);
    return () => window.clearInterval(timer);
  }, [waitDeadline]);

  const openExam = useCallback(() => navigate("/exam"), [navigate]);
  const { begin, beginning, counting } = useBeginExam(startWait);

  if (settingUp) {
    return (
      <div className="briefing-preparing" data-screen="Exam briefing">
        <NotificationLayer />
        <p>Preparing your exam…</p>
      </div>
    );
  }

  const effective = effectiveSettings(meta);
  const rules = rulesInForce(meta, effective);
  const questionCount = paper.reduce(
    (sum, s) => sum + (s.sections ?? []).reduce((n, c) => n + (c.questions ?? []).length, 0),
    0,
  );
  const button = beginButton({ waitSecsRemaining, beginning, counting, confirmed });

  return (
    <div className="briefing" data-screen="Exam briefing">
      <NotificationLayer />
      <main className="briefing-main">
        <header className="briefing-header">
          {student.school?.branding?.logo && (
            <img src={student.school.branding.logo} alt="school logo" className="briefing-logo" />
          )}
          <div>
            <p className="briefing-school">{NameCase(student.school?.name ?? "")}</p>
            <h1>
              {NameCase(meta.name ?? "")}
              {meta.type ? ` · ${NameCase(meta.type)}` : ""}
            </h1>
          </div>
        </header>

        <dl className="briefing-summary">
          {meta.time !== 0 && typeof meta.time === "number" && (
            <div>
              <dt>Duration</dt>
              <dd>{formatDuration(meta.time)}</dd>
            </div>
          )}
          <div>
            <dt>Questions</dt>
            <dd>{questionCount}</dd>
          </div>
          <div>
            <dt>Subjects</dt>
            <dd>{paper.length}</dd>
          </div>
          {meta.cass?.name && (
            <div>
              <dt>Component</dt>
              <dd>{NameCase(meta.cass.name)}</dd>
            </div>
          )}
          {meta.term?.name && (
            <div>
              <dt>Term</dt>
              <dd>{NameCase(meta.term.name)}</dd>
            </div>
          )}
        </dl>

        <div className="briefing-columns">
          <div className="briefing-column">
            <section className="briefing-panel">
              <h2>Papers in this exam</h2>
              <ul className="briefing-papers">
                {paper.map((s) => {
                  const sections = (s.sections ?? []).length;
                  const count = (s.sections ?? []).reduce((n, c) => n + (c.questions ?? []).length, 0);
                  const label = s.paper && s.paper !== "general paper" ? ` — ${NameCase(s.paper)}` : "";
                  return (
                    <li key={s.id}>
                      <div>
                        <strong>
                          {s.subject?.name ? NameCase(s.subject.name) : "Unknown Subject"}
                          {label}
                        </strong>
                        <small>
                          {sections} {sections === 1 ? "section" : "sections"}
                        </small>
                      </div>
                      <span>{count} Q</span>
                    </li>
                  );
                })}
              </ul>
            </section>
            {meta.instructions && (
              <section className="briefing-panel">
                <h2>Instructions from your school</h2>
                <RenderHTML html={meta.instructions} />
              </section>
            )}
          </div>

          <div className="briefing-column">
            {rules.length > 0 && (
              <section className="briefing-panel">
                <h2>Rules &amp; restrictions</h2>
                <ul className="briefing-rules">
                  {rules.map((rule) => (
                    <li key={rule}>
                      <span aria-hidden="true">⚠</span> {rule}
                    </li>
                  ))}
                </ul>
              </section>
            )}
          </div>

          <div className="briefing-column">
            <section className="briefing-panel">
              <h2>Before you begin</h2>
              <ul className="briefing-advice">
                {adviceLines(effective).map((line) => (
                  <li key={line.text}>{withBold(line.text, line.bold)}</li>
                ))}
              </ul>
            </section>
            <label className="briefing-confirm">
              <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} />
              <span>I have read and understood the rules and instructions. I am ready to begin.</span>
            </label>
            <button type="button" className="briefing-begin" disabled={button.disabled} onClick={begin}>
              {button.label}
            </button>
            <p className="briefing-note">The timer starts the moment you click Begin Exam.</p>
          </div>
        </div>
      </main>
      <StudentDetails />
      {counting && <BeginCountdown onDone={openExam} />}
    </div>
  );
}

function withBold(text: string, bold: string | undefined) {
  if (!bold || !text.includes(bold)) return text;
  const [before, after] = text.split(bold);
  return (
    <>
      {before}
      <b>{bold}</b>
      {after}
    </>
  );
}
