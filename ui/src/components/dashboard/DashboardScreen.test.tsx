import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DASHBOARD_STUDENT, examInfoAnswer, existingSessionAnswer } from "../../../tests/fixtures/examRoad";
import { fakeExamServer, heldReply, refusal, unreachable } from "../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import DashboardScreen from "./DashboardScreen";

const RETRYING = "Trying to get exam info again, make sure your internet connection is stable.";
const GIVING_UP = "An unexpected error keeps preventing your exam info from loading, try logging in again.";

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const settle = async () => {
  for (let i = 0; i < 10; i++) await advance(0);
};

function arrive() {
  localStorage.setItem("token", "t0k3n");
  localStorage.setItem("student", JSON.stringify(DASHBOARD_STUDENT));
  return renderWithStore(<DashboardScreen />, { path: "/dashboard" });
}

const choose = (value: string) => fireEvent.change(screen.getByRole("combobox", { name: "Exam type" }), { target: { value } });
const startButton = () => screen.getByRole("button", { name: /Start Test|Resume Test|Attempts Used|Checking…/ });
const badge = () => document.querySelector(".attempt-badge")?.textContent ?? null;

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("the chosen paper's session", () => {
  it.each([
    ["another paper", "type-b"],
    ["the placeholder", "select"],
  ])("a late answer for a paper chosen before never lands on %s", async (_name, next) => {
    const late = heldReply();
    fakeExamServer({
      exam: () => ({ data: { exam: examInfoAnswer({ maxAttempts: 1 }) } }),
      existingSession: (variables) => (variables.examType === "type-a" ? late.reply : { data: { existingSession: null } }),
    });
    arrive();
    await settle();
    choose("type-a");
    await settle();
    expect(startButton().textContent).toBe("Checking…");
    choose(next);
    await settle();
    // Paper A's only attempt is used: had its answer landed, the button would be shut.
    late.release({ data: { existingSession: existingSessionAnswer({ status: "SUBMITTED", attemptNumber: 1 }) } });
    await settle();
    expect([startButton().textContent, startButton().hasAttribute("disabled"), badge()]).toEqual(["Start Test", false, null]);
  });

  it("shows the answer for the paper chosen, badge and button", async () => {
    fakeExamServer({
      exam: () => ({ data: { exam: examInfoAnswer() } }),
      existingSession: () => ({ data: { existingSession: existingSessionAnswer({ status: "ACTIVE", attemptNumber: 2 }) } }),
    });
    arrive();
    await settle();
    choose("type-b");
    await settle();
    expect([startButton().textContent, badge()]).toEqual(["Resume Test", "Session in progress · attempt 2"]);
  });
});

describe("the exam info", () => {
  it("asks again 10 s after each failure, four times, then gives up with the final text", async () => {
    const server = fakeExamServer({ exam: () => unreachable });
    const { store } = arrive();
    await settle();
    expect(server.named("exam")).toHaveLength(1);
    expect(store.getState().notification).toMatchObject({ result: "error", message: expect.stringMatching(/\. Retrying…$/) });
    for (let retry = 1; retry <= 4; retry++) {
      await advance(9_999);
      expect(server.named("exam"), `before re-request ${retry}`).toHaveLength(retry);
      await advance(1);
      expect(server.named("exam")).toHaveLength(retry + 1);
      await settle();
      const expected = retry < 4 ? expect.stringMatching(/\. Retrying…$/) : GIVING_UP;
      expect(store.getState().notification).toEqual(expect.objectContaining({ result: "error", message: expected }));
    }
    await advance(60_000);
    expect(server.named("exam")).toHaveLength(5);
  });

  it("shows the loading notice while a re-request is out, and the exam once it comes", async () => {
    const second = heldReply();
    fakeExamServer({ exam: (_v, call) => (call === 0 ? refusal("INTERNAL", "Database busy") : second.reply) });
    const { store } = arrive();
    await settle();
    expect(store.getState().notification).toMatchObject({ result: "error", message: "Database busy. Retrying…" });
    await advance(10_000);
    expect(store.getState().notification).toMatchObject({ result: "loading", message: RETRYING });
    second.release({ data: { exam: examInfoAnswer() } });
    await settle();
    expect(store.getState().notification).toMatchObject({ result: "success", message: "Exam info loaded successfully" });
    expect(screen.getByRole("heading", { name: "Paper A" })).toBeTruthy();
  });
});
