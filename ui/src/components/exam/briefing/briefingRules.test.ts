import { describe, expect, it } from "vitest";
import type { ExamMeta } from "../../../records/examRecords";
import { effectiveSettings } from "../../../records/settings";
import { adviceLines, beginButton, briefingWaitSecs, formatDuration, remainingSecs, rulesInForce } from "./briefingRules";

describe("time left", () => {
  it.each([
    [{ timeAllowedSecs: 3600, extraTimeSecs: 300, timeUsedSecs: 1200, closesInSecs: 1800 }, 1800],
    [{ timeAllowedSecs: 3600, extraTimeSecs: 300, timeUsedSecs: 1200, closesInSecs: null }, 2700],
    [{ timeAllowedSecs: 600, timeUsedSecs: 900 }, 0],
    [{ timeAllowedSecs: 600, closesInSecs: -5 }, 0],
    [{}, 0],
  ])("%j gives %d seconds", (figures, expected) => expect(remainingSecs(figures)).toBe(expected));
});

describe("briefing wait", () => {
  it.each([
    ["the server's remaining wait", { briefingWaitRemainingSecs: 42, minBriefingWaitSecs: 600 }, 42],
    ["a negative remaining wait", { briefingWaitRemainingSecs: -3 }, 0],
    ["a session already begun", { status: "ACTIVE", minBriefingWaitSecs: 600 }, 0],
    ["the configured wait of a fresh session", { status: "NOT_STARTED", minBriefingWaitSecs: 90 }, 90],
    ["a configured wait over the cap", { minBriefingWaitSecs: 5_000_000 }, 1800],
    ["no figure at all", { briefingWaitRemainingSecs: null, minBriefingWaitSecs: null }, 60],
  ])("%s", (_name, session, expected) => expect(briefingWaitSecs(session)).toBe(expected));
});

describe("duration format", () => {
  it.each([
    [5400, "1 hr 30 mins"],
    [3600, "1 hr"],
    [7260, "2 hrs 1 min"],
    [1800, "30 minutes"],
    [60, "1 minute"],
    [59, "0 minutes"],
  ])("%d s reads %j", (seconds, text) => expect(formatDuration(seconds)).toBe(text));
});

describe("rules and advice", () => {
  const meta = (over: Partial<ExamMeta>): ExamMeta => ({ name: "x", ...over });

  it("lists the rules in force in order, with the hand-in outcome", () => {
    const m = meta({
      settings: {
        security: { preventTabSwitch: true, preventCopyPaste: true, maxViolations: 1, autoSubmitOnViolation: true },
      },
      typeSettings: { navigation: { allowBackNavigation: false, showOneQuestionAtATime: false } },
    });
    expect(rulesInForce(m, effectiveSettings(m))).toEqual([
      "Switching tabs or minimising the window will be recorded as a violation.",
      "Copy, paste, and right-click are disabled.",
      "After 1 violation, your exam will be automatically submitted.",
      "You cannot go back to a previous section.",
    ]);
  });

  it("flags for review when violations do not hand in, and lists nothing without rules", () => {
    const m = meta({ settings: { security: { maxViolations: 3, autoSubmitOnViolation: false } } });
    expect(rulesInForce(m, effectiveSettings(m))).toEqual(["After 3 violations, your exam will be flagged for review."]);
    expect(rulesInForce(meta({}), effectiveSettings(meta({})))).toEqual([]);
  });

  it("ends the advice with what happens at time-up", () => {
    const waits = meta({ typeSettings: { submission: { autoSubmitOnTimeUp: false } } });
    expect(adviceLines(effectiveSettings(waits)).at(-1)?.text).toMatch(/^When the time runs out, your answers are saved/);
    expect(adviceLines(effectiveSettings(meta({}))).at(-1)?.text).toBe(
      "When the time runs out, your exam is handed in for you.",
    );
  });
});

describe("Begin button", () => {
  it.each([
    [{ waitSecsRemaining: 12, beginning: true, counting: false, confirmed: true }, "Please wait 12s…", true],
    [{ waitSecsRemaining: 0, beginning: true, counting: false, confirmed: true }, "Starting…", true],
    [{ waitSecsRemaining: 0, beginning: false, counting: true, confirmed: true }, "Begin Exam", true],
    [{ waitSecsRemaining: 0, beginning: false, counting: false, confirmed: false }, "Begin Exam", true],
    [{ waitSecsRemaining: 0, beginning: false, counting: false, confirmed: true }, "Begin Exam", false],
  ])("%j", (state, label, disabled) => expect(beginButton(state)).toEqual({ label, disabled }));
});
