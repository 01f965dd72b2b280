import { describe, expect, it } from "vitest";
import { setExam } from "../store/ExamStore";
import { createAppStore } from "../store/Store";
import type { ExamInfo, ExamMeta, PaperInfo } from "./examRecords";
import { examMetaAfterBegin, examMetaAfterExtension, examMetaAfterSetup, examMetaFromDashboard } from "./examMeta";

const examInfo: ExamInfo & Record<string, unknown> = {
  id: "exam-1",
  name: "second term examination",
  instructions: "<p>Answer all questions</p>",
  cass: { id: "cass-1", name: "exam" },
  term: { id: "term-2", name: "second term" },
  settings: { access: { maxAttempts: 2 }, behavior: { shuffleQuestions: false } },
  // Fields of the answer the meta does not carry.
  isFinalized: false,
  examCategory: "REGULAR",
  types: [],
};
const paper: PaperInfo & Record<string, unknown> = {
  id: "type-1",
  type: "objective",
  settings: { navigation: { allowBackNavigation: false } },
  timeAllowed: 3600,
  questions: [],
};

// A meta as the briefing and the exam screen leave it, from an earlier exam.
const earlier: ExamMeta = {
  name: "first term examination",
  examId: "exam-0",
  sessionId: "session-9",
  time: 120,
  initialTime: 1800,
  minBriefingWaitSecs: 60,
  lastTarget: { subject: 1, section: 0, question: 4 },
  questionIds: ["old"],
};

describe("examMetaFromDashboard", () => {
  it("writes exactly the exam's and the paper's fields and nothing else", () => {
    expect(examMetaFromDashboard(examInfo, paper, ["sp-1", "sp-2"])).toEqual({
      name: "second term examination",
      instructions: "<p>Answer all questions</p>",
      examId: "exam-1",
      type: "objective",
      examTypeId: "type-1",
      typeSettings: { navigation: { allowBackNavigation: false } },
      cass: { id: "cass-1", name: "exam" },
      term: { id: "term-2", name: "second term" },
      settings: { access: { maxAttempts: 2 }, behavior: { shuffleQuestions: false } },
      questionIds: ["sp-1", "sp-2"],
    });
  });

  it("stored over a meta that had a session, leaves no session, time or position behind", () => {
    localStorage.clear();
    const store = createAppStore(localStorage);
    store.dispatch(setExam(earlier));
    store.dispatch(setExam(examMetaFromDashboard(examInfo, paper, ["sp-1"])));
    const stored = JSON.parse(localStorage.getItem("exam") ?? "{}") as ExamMeta;
    for (const meta of [store.getState().exam.exam, stored]) {
      for (const field of ["sessionId", "time", "initialTime", "lastTarget", "minBriefingWaitSecs"]) {
        expect(meta).not.toHaveProperty(field);
      }
    }
    // The clock slot follows the meta: a dashboard meta carries no time until the briefing runs.
    expect(localStorage.getItem("time")).toBeNull();
  });

  it("stores missing cass, term, instructions and settings as null", () => {
    expect(examMetaFromDashboard({ id: "e", name: "n" }, { id: "t", type: "x", timeAllowed: 60 }, ["sp"])).toMatchObject({
      cass: null,
      term: null,
      instructions: null,
      settings: null,
      typeSettings: null,
    });
  });
});

describe("examMetaAfterSetup", () => {
  const current = examMetaFromDashboard(examInfo, paper, ["sp-1"]);

  it.each<[string, Parameters<typeof examMetaAfterSetup>[1], Partial<ExamMeta>]>([
    [
      "stores the session, both clocks and the last position",
      { remainingSecs: 1500, sessionId: "s-1", minBriefingWaitSecs: 120, lastTarget: { subject: 0, section: 1, question: 2 } },
      { time: 1500, initialTime: 1500, sessionId: "s-1", minBriefingWaitSecs: 120, lastTarget: { subject: 0, section: 1, question: 2 } },
    ],
    ["a session without a briefing wait stores 60", { remainingSecs: 900, sessionId: "s-2", minBriefingWaitSecs: null }, { time: 900, initialTime: 900, sessionId: "s-2", minBriefingWaitSecs: 60 }],
    ["a configured wait of 0 stays 0", { remainingSecs: 0, sessionId: "s-3", minBriefingWaitSecs: 0 }, { time: 0, initialTime: 0, sessionId: "s-3", minBriefingWaitSecs: 0 }],
  ])("%s", (_name, setup, expected) => {
    expect(examMetaAfterSetup(current, setup)).toEqual({ ...current, ...expected });
  });

  it("writes no lastTarget when the server has none", () => {
    expect(examMetaAfterSetup(current, { remainingSecs: 900, sessionId: "s", lastTarget: null })).not.toHaveProperty("lastTarget");
  });
});

describe("examMetaAfterBegin", () => {
  it("replaces both clocks and the session and keeps the rest", () => {
    expect(examMetaAfterBegin(earlier, { remainingSecs: 1750, sessionId: "session-10" })).toEqual({
      ...earlier,
      time: 1750,
      initialTime: 1750,
      sessionId: "session-10",
    });
  });
});

describe("examMetaAfterExtension", () => {
  it.each<[string, ExamMeta, number, number, Partial<ExamMeta>]>([
    ["adds the extra seconds to the clock and to initialTime", earlier, 100, 300, { time: 400, initialTime: 2100 }],
    ["the clock at zero runs again", earlier, 0, 120, { time: 120, initialTime: 1920 }],
    ["a missing initialTime counts as 0", { name: "x" }, 50, 60, { time: 110, initialTime: 60 }],
  ])("%s", (_name, meta, clock, extra, expected) => {
    const next = examMetaAfterExtension(meta, clock, extra);
    expect(next).toEqual({ ...meta, ...expected });
    // Seconds used (initialTime minus the clock) are what they were before the extension.
    expect((next.initialTime ?? 0) - (next.time ?? 0)).toBe((meta.initialTime ?? 0) - clock);
  });
});
