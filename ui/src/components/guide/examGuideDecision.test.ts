import { describe, expect, it } from "vitest";
import { decideExamGuide, dismissalRecords, dismissRetryDelayMs, type GuideStudent } from "./examGuideDecision";

const registered = (fields: GuideStudent = {}): GuideStudent => ({ id: "student-ada", isExternalCandidate: false, ...fields });
const candidate = (fields: GuideStudent = {}): GuideStudent => ({ id: "candidate-1", isExternalCandidate: true, ...fields });

describe("decideExamGuide", () => {
  it.each<[string, GuideStudent, string, boolean]>([
    ["no student signed in", {}, "/", false],
    ["a stored record without an id", { hasSeenExamGuide: false }, "/dashboard", false],
    ["an id of the wrong kind", { id: 42, hasSeenExamGuide: false }, "/dashboard", false],
    ["an empty id", { id: "", hasSeenExamGuide: false }, "/dashboard", false],
    ["registered, guide not seen, after sign-in", registered({ hasSeenExamGuide: false }), "/", true],
    ["registered, guide not seen, start on the dashboard", registered({ hasSeenExamGuide: false }), "/dashboard", true],
    ["registered, flag absent from the record", registered(), "/dashboard", true],
    ["registered, flag not a boolean", registered({ hasSeenExamGuide: "true" }), "/dashboard", true],
    ["registered, guide seen (or tutorial skipped)", registered({ hasSeenExamGuide: true }), "/", false],
    ["registered, guide seen, start on my results", registered({ hasSeenExamGuide: true }), "/my-results", false],
    ["candidate after redeeming a code", candidate(), "/", true],
    ["candidate whose record says seen", candidate({ hasSeenExamGuide: true }), "/", true],
    ["candidate starting on the briefing", candidate({ hasSeenExamGuide: true }), "/briefing", true],
    ["candidate starting into a running exam", candidate(), "/exam", false],
    ["registered, guide not seen, starting into a running exam", registered({ hasSeenExamGuide: false }), "/exam", false],
    ["registered, guide not seen, on the practice result", registered({ hasSeenExamGuide: false }), "/practice-result", true],
  ])("%s", (_name, student, pathname, shown) => {
    expect(decideExamGuide(student, pathname)).toBe(shown);
  });
});

describe("dismissalRecords", () => {
  it.each<[string, GuideStudent, boolean]>([
    ["a registered student marks the guide seen", registered(), true],
    ["a candidate records nothing", candidate(), false],
    ["nobody signed in records nothing", {}, false],
  ])("%s", (_name, student, records) => {
    expect(dismissalRecords(student)).toBe(records);
  });
});

describe("dismissRetryDelayMs", () => {
  it.each([
    [1, 5_000],
    [2, 10_000],
    [4, 40_000],
    [5, 60_000],
    [50, 60_000],
  ])("after %i failures waits %i ms", (failures, ms) => {
    expect(dismissRetryDelayMs(failures)).toBe(ms);
  });
});
