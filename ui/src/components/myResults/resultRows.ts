// What the results history says about a handed-in paper: its title, when it was handed in, whether
// its results are out. Pure, so the wording rules are tested without a screen.
import { NameCase } from "../../helpers/casing";

/** A handed-in paper as the list shows it. */
export interface ResultRow {
  sessionId: string;
  examName?: string | null;
  paperName?: string | null;
  submittedAt?: string | null;
  released?: boolean | null;
  releasesOn?: string | null;
  percentage?: number | null;
}

/** The paper's name line: the exam in name casing ("Exam" when missing), then " - " and the paper when there is one. */
export function resultTitle(row: Pick<ResultRow, "examName" | "paperName">): string {
  const exam = row.examName ? NameCase(row.examName) : "Exam";
  return row.paperName ? `${exam} - ${NameCase(row.paperName)}` : exam;
}

const DATE_TIME: Intl.DateTimeFormatOptions = { weekday: "short", day: "numeric", month: "short", hour: "numeric", minute: "2-digit" };

/**
 * A server date-time in the computer's locale and time zone: short weekday, day, short month, hour
 * and two-digit minute. Absent or unreadable: "".
 */
export function resultDateTime(iso: string | null | undefined, locale?: string): string {
  if (!iso) return "";
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  return new Intl.DateTimeFormat(locale, DATE_TIME).format(date);
}

/** Why a paper's results are not shown yet: the scheduled date when the school set one. */
export function heldText(releasesOn: string | null | undefined, locale?: string): string {
  const when = resultDateTime(releasesOn, locale);
  return when ? `Results come out ${when}.` : "Your school hasn't released the results yet.";
}

/** The list row's second line: when it was handed in and, while held, why nothing is shown. */
export function handedInLine(row: ResultRow, locale?: string): string {
  const handedIn = `Handed in ${resultDateTime(row.submittedAt, locale)}`;
  return row.released ? handedIn : `${handedIn} · ${heldText(row.releasesOn, locale)}`;
}

/** What the row shows at its right: the score, the plain "Released" tag, or the "Not out yet" tag. */
export type ResultMark = { kind: "score"; text: string } | { kind: "released" } | { kind: "held" };

export function resultMark(row: Pick<ResultRow, "released" | "percentage">): ResultMark {
  if (!row.released) return { kind: "held" };
  if (typeof row.percentage === "number" && Number.isFinite(row.percentage)) return { kind: "score", text: `${row.percentage}%` };
  return { kind: "released" };
}
