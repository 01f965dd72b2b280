import type { ExamMeta } from "../../../records/examRecords";
import type { EffectiveSettings } from "../../../records/settings";

/** Session figures as the server gives them; a missing one counts as 0. */
export interface TimeFigures {
  timeAllowedSecs?: number | null;
  extraTimeSecs?: number | null;
  timeUsedSecs?: number | null;
  closesInSecs?: number | null;
}

/** Seconds left: allowed + extra − used (at least 0), limited by when the paper closes. */
export function remainingSecs(figures: TimeFigures): number {
  const n = (v: number | null | undefined) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  let remaining = Math.max(0, n(figures.timeAllowedSecs) + n(figures.extraTimeSecs) - n(figures.timeUsedSecs));
  if (typeof figures.closesInSecs === "number") remaining = Math.max(0, Math.min(remaining, figures.closesInSecs));
  return remaining;
}

export interface WaitFigures {
  briefingWaitRemainingSecs?: number | null;
  status?: string | null;
  minBriefingWaitSecs?: number | null;
}

/**
 * Seconds of briefing wait, by the server's figures only: its remaining wait (negative counts 0);
 * else none for a session already begun; else the configured wait within 0–1800; else 60.
 */
export function briefingWaitSecs(session: WaitFigures): number {
  if (typeof session.briefingWaitRemainingSecs === "number") return Math.max(0, session.briefingWaitRemainingSecs);
  if (session.status != null && session.status !== "NOT_STARTED") return 0;
  if (typeof session.minBriefingWaitSecs === "number") return Math.min(1800, Math.max(0, session.minBriefingWaitSecs));
  return 60;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** "1 hr 30 mins", "1 hr", "30 minutes", "0 minutes": seconds are dropped. */
export function formatDuration(seconds: number): string {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  if (h > 0) return m > 0 ? `${plural(h, "hr")} ${plural(m, "min")}` : plural(h, "hr");
  return plural(m, "minute");
}

/** The rules in force, in the order they are shown. */
export function rulesInForce(meta: ExamMeta, effective: EffectiveSettings): string[] {
  const security = meta.settings?.security;
  const rules: string[] = [];
  if (security?.preventTabSwitch) rules.push("Switching tabs or minimising the window will be recorded as a violation.");
  if (security?.preventCopyPaste) rules.push("Copy, paste, and right-click are disabled.");
  if (security?.fullscreenMode) rules.push("The exam runs in fullscreen. Exiting fullscreen is a violation.");
  if (security?.trackFocusLoss) rules.push("Leaving the exam window is tracked.");
  const max = security?.maxViolations;
  if (typeof max === "number" && max !== 0) {
    const outcome = security?.autoSubmitOnViolation
      ? "your exam will be automatically submitted."
      : "your exam will be flagged for review.";
    rules.push(`After ${plural(max, "violation")}, ${outcome}`);
  }
  if (!effective.allowBackNavigation) {
    rules.push(
      effective.showOneQuestionAtATime
        ? "You cannot go back to a previous question."
        : "You cannot go back to a previous section.",
    );
  }
  return rules;
}

/** One line of the "Before you begin" list; `bold` is shown in bold where it appears. */
export interface AdviceLine {
  text: string;
  bold?: string;
}

export function adviceLines(effective: EffectiveSettings): AdviceLine[] {
  const lines: AdviceLine[] = [
    { text: "Ensure you have a stable internet connection." },
    { text: "Find a quiet place where you will not be disturbed." },
    { text: "Have your calculator ready if needed." },
    { text: "Once you click Begin Exam the timer starts immediately.", bold: "Begin Exam" },
  ];
  if (!effective.allowBackNavigation) {
    lines.push({
      text: `You cannot revisit previous ${effective.showOneQuestionAtATime ? "questions" : "sections"} — answer carefully before moving on.`,
    });
  }
  if (!effective.showOneQuestionAtATime) {
    lines.push({
      text: "All the questions in a section are shown on one page. Use Next section to move on.",
      bold: "Next section",
    });
  }
  lines.push({
    text: effective.autoSubmitOnTimeUp
      ? "When the time runs out, your exam is handed in for you."
      : "When the time runs out, your answers are saved and you press Submit to hand them in. You can't change them after that.",
  });
  return lines;
}

/** The Begin button: the first condition that holds decides. Begun (counting down), it stays disabled. */
export function beginButton(state: { waitSecsRemaining: number; beginning: boolean; counting: boolean; confirmed: boolean }): {
  label: string;
  disabled: boolean;
} {
  if (state.waitSecsRemaining > 0) return { label: `Please wait ${state.waitSecsRemaining}s…`, disabled: true };
  if (state.beginning) return { label: "Starting…", disabled: true };
  if (state.counting) return { label: "Begin Exam", disabled: true };
  return { label: "Begin Exam", disabled: !state.confirmed };
}

/** "Subject — paper" for the papers list; the label "general paper" (exactly) is left out. */
export function paperRowLabel(subjectName: string, paper: string | null | undefined): { subject: string; paper: string | null } {
  return { subject: subjectName, paper: paper && paper !== "general paper" ? paper : null };
}
