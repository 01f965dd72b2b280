import { useState, type JSX } from "react";
import "../styles/exam/clock.css";
import { Radio } from "../ui/Radio";
import type { GuideSnippet } from "./steps";

// Small static pictures of the exam screen's controls, drawn from the same markup and colours as
// the real ones and tied to no exam, store or server.

type CellState = "answered" | "current" | "unanswered";
const CELLS: readonly CellState[] = ["answered", "answered", "current", "unanswered", "unanswered"];

/** The question list's numbered cells in their three states, and the two moving buttons. */
export function NavigationSnippet() {
  return (
    <div className="guide-snippet guide-snippet-navigation" aria-hidden="true">
      <div className="guide-cells">
        {CELLS.map((state, index) => (
          <span key={index} className={`guide-cell guide-cell-${state}`} data-state={state}>
            {index + 1}
          </span>
        ))}
      </div>
      <div className="guide-mock-buttons">
        <span className="guide-mock-button">Previous</span>
        <span className="guide-mock-button">Next</span>
      </div>
    </div>
  );
}

/** A working two-option question; the choice stays in this picture and is kept nowhere. */
export function SampleQuestionSnippet() {
  const [chosen, setChosen] = useState<string | undefined>(undefined);
  return (
    <div className="guide-snippet guide-snippet-question">
      <p className="guide-sample-text">Sample: What is the capital of Nigeria?</p>
      {["Abuja", "Lagos"].map((option) => (
        <Radio
          key={option}
          name="guide-sample"
          id={`guide-sample-${option.toLowerCase()}`}
          value={option}
          label={option}
          checked={chosen === option}
          onChange={setChosen}
        />
      ))}
    </div>
  );
}

/** The exam clock's own markup, standing still. */
export function TimerSnippet() {
  return (
    <div className="guide-snippet guide-snippet-timer" aria-hidden="true">
      <div className="exam-clock guide-clock">
        <span className="exam-clock-label">Time left</span>
        <svg className="exam-clock-icon" width="1.1em" height="1.1em" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round">
          <path d="M10 2h4" />
          <path d="M12 14l3-3" />
          <circle cx="12" cy="14" r="8" />
        </svg>
        <span className="exam-clock-value">1:23:45</span>
      </div>
    </div>
  );
}

/** The warning a recorded violation raises. */
export function ViolationSnippet() {
  return (
    <div className="guide-snippet guide-snippet-violation" aria-hidden="true">
      <p className="guide-violation">
        <svg width="1.1em" height="1.1em" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round">
          <circle cx="12" cy="12" r="10" />
          <path d="M12 8v4M12 16h.01" />
        </svg>
        Security violation detected — tab switch
      </p>
    </div>
  );
}

const SNIPPETS: Record<GuideSnippet, () => JSX.Element> = {
  navigation: NavigationSnippet,
  sampleQuestion: SampleQuestionSnippet,
  timer: TimerSnippet,
  violation: ViolationSnippet,
};

/** The illustration named by a step. */
export function GuideSnippets({ snippet }: { snippet: GuideSnippet }) {
  const Snippet = SNIPPETS[snippet];
  return <Snippet />;
}
