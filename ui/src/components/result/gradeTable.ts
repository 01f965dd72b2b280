import type { ExamMeta, Grade } from "../../records/examRecords";

export type GradeLetter = "A" | "B" | "C" | "D" | "F";

export interface GradeBand {
  letter: GradeLetter;
  /** Fill of the badge circle; the letter is always white. */
  colour: string;
}

// Highest first: a percentage takes the first band whose floor it reaches.
const BANDS: readonly (GradeBand & { floor: number })[] = [
  { floor: 70, letter: "A", colour: "#16a34a" },
  { floor: 60, letter: "B", colour: "#2563eb" },
  { floor: 50, letter: "C", colour: "#d97706" },
  { floor: 45, letter: "D", colour: "#ea580c" },
];
const FAIL: GradeBand = { letter: "F", colour: "#dc2626" };

/** The grade band of a percentage (0–100, fractions allowed); anything not a number is an F. */
export function gradeBandOf(percentage: number | null | undefined): GradeBand {
  if (typeof percentage !== "number" || Number.isNaN(percentage)) return FAIL;
  const band = BANDS.find((b) => percentage >= b.floor);
  return band ? { letter: band.letter, colour: band.colour } : FAIL;
}

/** A percentage as a bar's fill: clamped to 0–100; not a number fills nothing. */
export function gradeBarFill(percentage: number | null | undefined): number {
  if (typeof percentage !== "number" || Number.isNaN(percentage)) return 0;
  return Math.min(100, Math.max(0, percentage));
}

const numberOr0 = (value: number | null | undefined): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

/**
 * The overall percentage, weighted by the marks each subject carries: the marks earned over the
 * marks available, rounded to a whole number (halves up); 0 when no marks are available. A grade
 * without `totalPoints` adds nothing; one without a percentage adds its marks as earned 0.
 */
export function gradeOverall(grades: readonly Grade[]): number {
  let earnedTimes100 = 0;
  let possible = 0;
  for (const grade of grades) {
    const points = numberOr0(grade.totalPoints);
    earnedTimes100 += numberOr0(grade.percentage) * points;
    possible += points;
  }
  if (possible <= 0) return 0;
  // Percent × points summed first and divided once keeps 57.5 from arriving as 57.4999…; the
  // fixed-point pass drops what binary fractions still leave over before the half is judged.
  const overall = Number((earnedTimes100 / possible).toFixed(9));
  return Math.round(overall);
}

/** What the grade table draws instead of (or as) the table. */
export type GradeTableContent = "empty" | "withheld" | "scores";

/** No grades: nothing to show; every percentage missing: withheld; else the scores. */
export function gradeTableContent(grades: readonly Grade[]): GradeTableContent {
  if (grades.length === 0) return "empty";
  if (grades.every((g) => g.percentage === null || g.percentage === undefined)) return "withheld";
  return "scores";
}

/** The "Attempt n · …" line under the table; null when the first grade carries no attempt. */
export function gradeFooter(grades: readonly Grade[], hasReview: boolean, showCorrectAnswers: boolean): string | null {
  const attempts = grades[0]?.attempts;
  if (attempts === null || attempts === undefined) return null;
  const tail = hasReview
    ? "Your answers are listed below."
    : showCorrectAnswers
      ? "Your detailed answers are available from your school."
      : "Contact your school for a detailed breakdown.";
  return `Attempt ${attempts} · ${tail}`;
}

/** Scores are shown unless the exam's grading says `showScore: false` exactly. */
export function gradeShowScore(meta: ExamMeta | null | undefined): boolean {
  return meta?.settings?.grading?.showScore !== false;
}

/** The exam's own show-correct-answers flag; only an explicit true counts. */
export function gradeShowCorrectAnswers(meta: ExamMeta | null | undefined): boolean {
  return meta?.settings?.grading?.showCorrectAnswers === true;
}

/** A table cell's figure, or "—" when the server left it out. */
export function gradeFigure(value: number | null | undefined): string {
  return typeof value === "number" && Number.isFinite(value) ? String(value) : "—";
}
