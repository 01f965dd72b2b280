import "../../styles/exam/clock.css";
import { useState } from "react";
import { clockWarning, formatClock } from "./clockCount";
import { useExamClock } from "./useExamClock";

/**
 * The exam clock of the sidebar: "Time left" and the count as h:m:ss, green, turning red and
 * pulsing in the last ten minutes. `stopped` holds it while a submission is on its way.
 */
export function Time({ stopped = false }: { stopped?: boolean }) {
  const { seconds, low } = useExamClock({ stopped });
  // The count itself is silent (a second-by-second reading would drown everything else); the
  // passage into the last ten minutes is said once, and said again should an extension lift the
  // clock above it and the time run down to it anew.
  const [warnedLow, setWarnedLow] = useState(false);
  const [warning, setWarning] = useState("");
  if (low !== warnedLow) {
    setWarnedLow(low);
    setWarning(low ? clockWarning(seconds) : "");
  }
  return (
    <>
      <div className={`exam-clock${low ? " exam-clock-low" : ""}`} role="timer" aria-live="off">
        <span className="exam-clock-label">Time left</span>
        <svg className="exam-clock-icon" width="1.1em" height="1.1em" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
          <path d="M10 2h4" />
          <path d="M12 14l3-3" />
          <circle cx="12" cy="14" r="8" />
        </svg>
        <span className="exam-clock-value" data-testid="exam-clock-value">
          {formatClock(seconds)}
        </span>
      </div>
      <span className="visually-hidden" role="status">
        {warning}
      </span>
    </>
  );
}

