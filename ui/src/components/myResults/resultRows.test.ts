import { describe, expect, it } from "vitest";
import { handedInLine, heldText, resultDateTime, resultMark, resultTitle, type ResultRow } from "./resultRows";

// A fixed locale, so the wording is checked exactly; the screen uses the computer's own.
const LOCALE = "en-GB";
const SUBMITTED = "2026-11-03T09:05:00Z";
const when = (iso: string) => resultDateTime(iso, LOCALE);

describe("resultTitle", () => {
  it.each<[string, Pick<ResultRow, "examName" | "paperName">, string]>([
    ["exam and paper in name casing", { examName: "mock examination", paperName: "paper 1" }, "Mock Examination - Paper 1"],
    ["no paper: no trailing separator", { examName: "mid-term test", paperName: null }, "Mid-term Test"],
    ["an empty paper name counts as none", { examName: "mid-term test", paperName: "" }, "Mid-term Test"],
    ["no exam name", { examName: null, paperName: "objective" }, "Exam - Objective"],
  ])("%s", (_name, row, title) => {
    expect(resultTitle(row)).toBe(title);
  });
});

describe("the date-time wording", () => {
  it("shows weekday, day, month, hour and two-digit minute, and nothing for an absent or broken value", () => {
    const shown = when(SUBMITTED);
    const parts = new Intl.DateTimeFormat(LOCALE, { weekday: "short", month: "short", minute: "2-digit" }).formatToParts(new Date(SUBMITTED));
    for (const part of parts.filter((p) => p.type !== "literal")) expect(shown).toContain(part.value);
    expect(shown).toMatch(/\b3\b/);
    expect(resultDateTime(null)).toBe("");
    expect(resultDateTime("not a date")).toBe("");
  });

  it.each<[string, ResultRow, string]>([
    ["released: only when it was handed in", { sessionId: "a", submittedAt: SUBMITTED, released: true }, `Handed in ${when(SUBMITTED)}`],
    [
      "held until a date",
      { sessionId: "b", submittedAt: SUBMITTED, released: false, releasesOn: "2026-12-20T08:00:00Z" },
      `Handed in ${when(SUBMITTED)} · Results come out ${when("2026-12-20T08:00:00Z")}.`,
    ],
    [
      "held without a date",
      { sessionId: "c", submittedAt: SUBMITTED, released: false, releasesOn: null },
      `Handed in ${when(SUBMITTED)} · Your school hasn't released the results yet.`,
    ],
  ])("second line, %s", (_name, row, line) => {
    expect(handedInLine(row, LOCALE)).toBe(line);
  });

  it("the held text without a date does not name one", () => {
    expect(heldText(undefined)).toBe("Your school hasn't released the results yet.");
  });
});

describe("resultMark", () => {
  it.each<[string, Pick<ResultRow, "released" | "percentage">, ReturnType<typeof resultMark>]>([
    ["released with a score", { released: true, percentage: 62.5 }, { kind: "score", text: "62.5%" }],
    ["released, score 0", { released: true, percentage: 0 }, { kind: "score", text: "0%" }],
    ["released, scores hidden", { released: true, percentage: null }, { kind: "released" }],
    ["held, even if a figure came along", { released: false, percentage: 80 }, { kind: "held" }],
  ])("%s", (_name, row, mark) => {
    expect(resultMark(row)).toEqual(mark);
  });
});
