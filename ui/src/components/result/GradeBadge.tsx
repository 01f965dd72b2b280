import { gradeBandOf, gradeBarFill } from "./gradeTable";

/** The grade letter of a percentage, white and bold in a circle of its band's colour. */
export function GradeBadge({ percentage, size }: { percentage: number | null | undefined; size?: "large" }) {
  const band = gradeBandOf(percentage);
  return (
    <span
      className={size === "large" ? "grade-badge grade-badge-large" : "grade-badge"}
      style={{ backgroundColor: band.colour }}
      data-grade={band.letter}
      aria-label={`Grade ${band.letter}`}
    >
      {band.letter}
    </span>
  );
}

/** A thin track filled in green to the percentage (clamped to 0–100). */
export function PercentBar({ percentage }: { percentage: number | null | undefined }) {
  const fill = gradeBarFill(percentage);
  return (
    <span className="percent-bar" role="presentation">
      <span className="percent-bar-fill" style={{ width: `${fill}%` }} />
    </span>
  );
}
