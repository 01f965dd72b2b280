import { describe, expect, it } from "vitest";
import { extendedMeta, planLiveOverride, type LiveOverrideStep, type SessionSnapshot } from "./liveOverride";

/**
 * Plays `snapshots` through the planner as the screen would: the baseline carried over, `paused`
 * following pause and resume (and cleared by a force-submit), a force-submit leaving a submission
 * on its way. Returns the steps of each snapshot.
 */
function play(snapshots: SessionSnapshot[], { studentId = "st1", sessionId = "s1" } = {}) {
  let paused = false;
  let submitting = false;
  let baseline: number | null = null;
  return snapshots.map((snapshot) => {
    const plan = planLiveOverride(snapshot, { studentId, sessionId, paused, submitting, baseline });
    baseline = plan.baseline;
    for (const step of plan.steps) {
      if (step.kind === "pause") paused = true;
      if (step.kind === "resume") paused = false;
      if (step.kind === "forceSubmit") [submitting, paused] = [true, false];
    }
    return plan.steps;
  });
}

const row = (status: string, extraTimeSecs: number | null = 0): SessionSnapshot => ({ sessionId: "s1", studentId: "st1", status, extraTimeSecs });
const pause: LiveOverrideStep = { kind: "pause" };
const resume: LiveOverrideStep = { kind: "resume" };
const extend = (deltaSecs: number): LiveOverrideStep => ({ kind: "extend", deltaSecs });

describe("applyLiveOverride's plan over snapshot sequences", () => {
  it.each<[string, SessionSnapshot[], LiveOverrideStep[][]]>([
    ["the first extra time is only a baseline; a rise adds the rise; a repeat adds nothing",
      [row("ACTIVE", 300), row("ACTIVE", 600), row("ACTIVE", 600)], [[], [extend(300)], []]],
    ["a fall only moves the baseline; the next rise counts from it",
      [row("ACTIVE", 600), row("ACTIVE", 200), row("ACTIVE", 500)], [[], [], [extend(300)]]],
    ["pause then resume", [row("ACTIVE"), row("PAUSED"), row("ACTIVE")], [[], [pause], [resume]]],
    ["ACTIVE without a pause changes nothing", [row("ACTIVE"), row("ACTIVE")], [[], []]],
    ["a paused snapshot with more extra time pauses and extends at once",
      [row("ACTIVE", 0), row("PAUSED", 120)], [[], [pause, extend(120)]]],
    ["submitted hands in once, even when it arrives twice",
      [row("SUBMITTED"), row("SUBMITTED")], [[{ kind: "forceSubmit", status: "SUBMITTED" }], []]],
    ["flagged while paused hands in for review",
      [row("PAUSED"), row("FLAGGED")], [[pause], [{ kind: "forceSubmit", status: "FLAGGED" }]]],
    ["statuses it does not know change nothing", [row("NOT_STARTED"), row("GRADED")], [[], []]],
    ["a missing extra time leaves the baseline; the next one is still the first",
      [row("ACTIVE", null), row("ACTIVE", 300), row("ACTIVE", 360)], [[], [], [extend(60)]]],
  ])("%s", (_name, snapshots, expected) => expect(play(snapshots)).toEqual(expected));

  it.each<[string, SessionSnapshot]>([
    ["another student", { studentId: "st2", sessionId: "s1", status: "PAUSED", extraTimeSecs: 900 }],
    ["another session", { studentId: "st1", sessionId: "s2", status: "PAUSED", extraTimeSecs: 900 }],
  ])("ignores a snapshot about %s, baseline included", (_name, other) => {
    expect(play([row("ACTIVE", 0), other, row("ACTIVE", 60)])).toEqual([[], [], [extend(60)]]);
  });

  it("applies a snapshot without ids (the resync record carries no student)", () => {
    expect(play([{ status: "PAUSED" }])).toEqual([[pause]]);
  });

  it("does nothing without a snapshot", () => {
    expect(planLiveOverride(null, { studentId: "st1", sessionId: "s1", paused: true, submitting: false, baseline: 5 })).toEqual({ steps: [], baseline: 5 });
  });
});

describe("extendedMeta", () => {
  it("sets time to the store's time plus the delta and raises initialTime by the delta", () => {
    expect(extendedMeta({ name: "x", time: 900, initialTime: 1800 }, 640, 300)).toEqual({ name: "x", time: 940, initialTime: 2100 });
  });

  it("counts a missing initialTime as 0", () => {
    expect(extendedMeta({ time: 10 }, 10, 60)).toEqual({ time: 70, initialTime: 60 });
  });
});
