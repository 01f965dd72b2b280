import { describe, expect, it } from "vitest";
import type { ExamInfo } from "../../records/examRecords";
import { startButtonOf, type SessionInfo } from "./dashboardRules";

const exam = (maxAttempts: number | null): ExamInfo => ({ id: "e", name: "exam", settings: { access: { maxAttempts } } });
const session = (status: SessionInfo["status"], attemptNumber: number | null, attemptLimit?: number): SessionInfo => ({
  status,
  attemptNumber,
  override: attemptLimit === undefined ? null : { attemptLimit },
});

type Row = [string, ExamInfo, SessionInfo | null, string, boolean, string | null, string | null];

describe("the start button and the attempt badge", () => {
  // name, exam, session, button text, disabled, badge text, badge tone
  it.each<Row>([
    ["no session", exam(2), null, "Start Test", false, null, null],
    ["not begun, counted from 0", exam(1), session("NOT_STARTED", 0), "Resume Test", false, "Session in progress · attempt 0", "progress"],
    ["active second attempt", exam(3), session("ACTIVE", 2), "Resume Test", false, "Session in progress · attempt 2", "progress"],
    ["paused, from before attempts were counted: 1 used", exam(3), session("PAUSED", 0), "Resume Test", false, "Session in progress · attempt 1", "progress"],
    ["handed in with an attempt left", exam(2), session("SUBMITTED", 1), "Start Test", false, "1/2 attempts used", "plain"],
    ["an override lowers the limit: exhausted", exam(2), session("SUBMITTED", 1, 1), "Attempts Used", true, "1/1 attempts used", "exhausted"],
    ["an override raises the limit", exam(1), session("SUBMITTED", 1, 3), "Start Test", false, "1/3 attempts used", "plain"],
    ["no limit anywhere counts 1: exhausted", exam(null), session("SUBMITTED", 0), "Attempts Used", true, "1/1 attempts used", "exhausted"],
    ["flagged: start again", exam(1), session("FLAGGED", 1), "Start Test", false, "1/1 attempt used", "plain"],
  ])("%s", (_name, info, found, label, disabled, badge, tone) => {
    const button = startButtonOf(info, true, false, found);
    expect([button.label, button.disabled, button.badge?.text ?? null, button.badge?.tone ?? null]).toEqual([
      label,
      disabled,
      badge,
      tone,
    ]);
  });

  it.each<[string, boolean, boolean]>([
    ["while the check runs: Checking… and no badge", true, true],
    ["no paper chosen: no badge", false, false],
  ])("%s", (_name, chosen, checking) => {
    const button = startButtonOf(exam(2), chosen, checking, session("ACTIVE", 1));
    expect(button.badge).toBeNull();
    if (checking) expect([button.label, button.disabled]).toEqual(["Checking…", true]);
  });
});
