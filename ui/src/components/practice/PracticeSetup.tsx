import { useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { selectStudent } from "../../store/selectors";
import { useAppSelector } from "../../store/Store";
import "../styles/practice/Practice.css";
import {
  buildGenerateInput,
  DEFAULT_QUESTION_COUNT,
  MAX_QUESTIONS,
  MIN_QUESTIONS,
  ownClassName,
  practiceSubjects,
} from "./practiceSetupRules";
import { usePracticeSetup } from "./usePracticeSetup";

/** Where a student configures a practice exam compiled from the school's question bank. */
export default function PracticeSetup() {
  const student = useAppSelector(selectStudent);
  const subjects = practiceSubjects(student);
  const ownClass = ownClassName(student);
  const server = usePracticeSetup();
  const navigate = useNavigate();

  const [subjectId, setSubjectId] = useState(subjects[0]?.id ?? "");
  const [count, setCount] = useState(DEFAULT_QUESTION_COUNT);
  const [timed, setTimed] = useState(true);
  const [topics, setTopics] = useState("");
  const [choosingClass, setChoosingClass] = useState(false);
  const [classFilterName, setClassFilterName] = useState("");
  const [formError, setFormError] = useState<string | null>(null);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setFormError(null);
    const built = buildGenerateInput({ subjectId, count, timed, topics, classFilterName });
    if ("error" in built) {
      setFormError(built.error);
      return;
    }
    const error = await server.generate(built.input);
    if (error) setFormError(error);
  }

  function chooseClass() {
    setChoosingClass(true);
    server.loadClassNames();
  }

  return (
    <div className="practice-page" data-screen="PracticeSetup">
      <div className="practice-column">
        <h1 className="practice-title">Generate a practice exam</h1>
        <p className="practice-lead">
          Pick a subject and we&apos;ll pull a random set of questions for you to rehearse with. Nothing here is sent to
          your school.
        </p>
        <form className="practice-card practice-form" onSubmit={(e) => void submit(e)} noValidate>
          {formError && (
            <p className="practice-form-error" role="alert">
              {formError}
            </p>
          )}
          <label className="practice-field">
            <span className="practice-label">Subject</span>
            <select value={subjectId} onChange={(e) => setSubjectId(e.target.value)}>
              {subjects.length === 0 ? (
                <option value="">No subjects registered</option>
              ) : (
                subjects.map((s) => (
                  <option key={s.id} value={s.id}>
                    {s.name}
                  </option>
                ))
              )}
            </select>
          </label>
          <label className="practice-field">
            <span className="practice-label">Number of questions</span>
            <input
              type="number"
              min={MIN_QUESTIONS}
              max={MAX_QUESTIONS}
              value={count}
              onChange={(e) => setCount(e.target.value)}
            />
          </label>
          <div className="practice-field">
            <label className="practice-check">
              <input type="checkbox" checked={timed} onChange={(e) => setTimed(e.target.checked)} />
              <span>Timed</span>
            </label>
            <small className="practice-hint">
              Time is worked out automatically from your question count and types — you don&apos;t need to set it
              yourself.
            </small>
          </div>
          <label className="practice-field">
            <span className="practice-label">Topics (optional)</span>
            <input
              type="text"
              placeholder="e.g. fractions, algebra"
              value={topics}
              onChange={(e) => setTopics(e.target.value)}
            />
            <small className="practice-hint">Separate multiple topics with commas.</small>
          </label>
          <div className="practice-field">
            <span className="practice-label" id="practice-class-label">
              Class
            </span>
            {choosingClass ? (
              <>
                <select
                  aria-labelledby="practice-class-label"
                  value={classFilterName}
                  onChange={(e) => setClassFilterName(e.target.value)}
                >
                  <option value="">{ownClass ? `My class — ${ownClass}` : "My class"}</option>
                  {(server.classNames ?? []).map((name) => (
                    <option key={name} value={name}>
                      {name}
                    </option>
                  ))}
                </select>
                {server.loadingClasses && <small className="practice-hint">Loading classes…</small>}
              </>
            ) : (
              <p className="practice-class-line">
                <span>{ownClass ? `Using your class — ${ownClass}` : "Using your own class"}</span>
                <button type="button" className="practice-link" onClick={chooseClass}>
                  Choose a different class
                </button>
              </p>
            )}
          </div>
          <button type="submit" className="practice-button practice-submit" disabled={server.generating}>
            {server.generating ? "Generating…" : "Generate practice exam"}
          </button>
        </form>
        {/* The window has no back button of its own; without this a student who changes their mind is stuck here. */}
        <button type="button" className="practice-link practice-back" onClick={() => void navigate("/dashboard")}>
          Back to dashboard
        </button>
      </div>
    </div>
  );
}
