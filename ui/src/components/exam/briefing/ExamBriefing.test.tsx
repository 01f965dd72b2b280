import { act, fireEvent, screen } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DASHBOARD_META, PAPER, STUDENT, sessionAnswer } from "../../../../tests/fixtures/examRoad";
import { fakeExamServer, heldReply, refusal, unreachable, type FakeReply } from "../../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../../tests/helpers/renderWithStore";
import type { QuestionPaper } from "../../../records/examRecords";
import ExamBriefing from "../ExamBriefing";

const START_FAILED = "Could not start your exam session. Please check your internet connection and try again.";
const NOT_REGISTERED =
  "You are not currently registered for any subjects under this paper type. Please contact your school administrator.";

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
/** Lets answers and renders settle (no timer is moved) until `text` is on the screen. */
async function shown(text: string) {
  for (let i = 0; i < 50 && !screen.queryByText(text); i++) await advance(0);
  return screen.getByText(text);
}

/** The briefing with the dashboard's meta stored for a signed-in student, on its route. */
function arrive({ meta = DASHBOARD_META as Record<string, unknown>, stored = {} as Record<string, string> } = {}) {
  localStorage.setItem("token", "t0k3n");
  localStorage.setItem("student", JSON.stringify(STUDENT));
  localStorage.setItem("exam", JSON.stringify(meta));
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  return renderWithStore(
    <Routes>
      <Route path="/briefing" element={<ExamBriefing />} />
      <Route path="/dashboard" element={<p>dashboard screen</p>} />
      <Route path="/exam" element={<p>exam screen</p>} />
      <Route path="/" element={<p>sign-in screen</p>} />
    </Routes>,
    { path: "/briefing" },
  );
}

const questionsAnswer = (): FakeReply => ({ data: { examQuestions: structuredClone(PAPER) } });
const beginButton = () => screen.getByRole("button", { name: /Begin Exam|Please wait|Starting…/ });
const order = (paper: QuestionPaper) =>
  paper.flatMap((s) => s.sections.flatMap((c) => c.questions.map((q) => `${q.id}:${(q.options ?? []).join("|")}`)));

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("set-up", () => {
  it("puts the paper in the order of the server's seed, whatever the time of this computer", async () => {
    fakeExamServer({
      startExamSession: () => ({ data: { startExamSession: sessionAnswer({ shuffleSeed: 7 }) } }),
      examQuestions: questionsAnswer,
    });
    const { store } = arrive();
    await shown("Papers in this exam");
    // Seed 7 with every shuffle on: sections b then a, their questions and options as drawn.
    expect(order(store.getState().exam.questions)).toMatchInlineSnapshot(`
      [
        "q5:True|False",
        "q4:cat|dog|All of the above",
        "q1:4|5|3|2",
        "q2:black|red|green|blue",
        "q3:three|two|one|four",
      ]
    `);
    expect(store.getState().exam.exam).toMatchObject({ sessionId: "sess-1", time: 3600, initialTime: 3600 });
  });

  it("puts an answer changed here while the server was away back over the server's older answer", async () => {
    fakeExamServer({
      startExamSession: () => ({
        data: { startExamSession: sessionAnswer({ responses: [{ subjectId: "sp-maths", sectionId: "sec-a", id: "q1", answer: "3" }] }) },
      }),
      examQuestions: questionsAnswer,
    });
    const { store } = arrive({ stored: { "unsavedAnswers:sess-1": JSON.stringify({ q1: "5" }) } });
    await shown("Papers in this exam");
    const answers = store.getState().exam.responses.flat(2);
    expect(answers.find((r) => r.id === "q1")?.answer).toBe("5");
    expect(store.getState().exam.isDirty).toBe(true);
  });

  it.each<[string, FakeReply[], number, string]>([
    ["two transport failures, then the session", [unreachable, unreachable], 3, "briefing"],
    ["an answer without a session id counts as a failure", [{ data: { startExamSession: sessionAnswer({ sessionId: null }) } }], 2, "briefing"],
    ["three transport failures: the dashboard with the connection notice", [unreachable, unreachable, unreachable], 3, START_FAILED],
    ["a refusal is final at once, with the server's words", [refusal("FORBIDDEN", "This exam is not open to you.")], 1, "This exam is not open to you."],
  ])("starting the session: %s", async (_name, failures, attempts, outcome) => {
    const server = fakeExamServer({
      startExamSession: (_v, call) => failures[call] ?? { data: { startExamSession: sessionAnswer() } },
      examQuestions: questionsAnswer,
    });
    const { store } = arrive();
    // Retries after 1 s and then 2 s more: nothing is asked before its time.
    await advance(999);
    expect(server.named("startExamSession")).toHaveLength(1);
    await advance(1);
    await advance(1999);
    expect(server.named("startExamSession")).toHaveLength(Math.min(attempts, 2));
    await advance(1);
    expect(server.named("startExamSession")).toHaveLength(attempts);
    if (outcome === "briefing") {
      await shown("Papers in this exam");
    } else {
      await shown("dashboard screen");
      expect(store.getState().notification).toMatchObject({ result: "error", message: outcome });
      expect(server.named("examQuestions")).toHaveLength(0);
    }
  });

  it("an empty paper sends the student back to the dashboard, the session left on the server", async () => {
    fakeExamServer({
      startExamSession: () => ({ data: { startExamSession: sessionAnswer() } }),
      examQuestions: () => ({ data: { examQuestions: [] } }),
    });
    const { store } = arrive();
    await shown("dashboard screen");
    expect(store.getState().notification).toMatchObject({ result: "error", message: NOT_REGISTERED });
  });

  it("clears a result left from an earlier paper", async () => {
    fakeExamServer({
      startExamSession: () => ({ data: { startExamSession: sessionAnswer() } }),
      examQuestions: questionsAnswer,
    });
    const earlier = { grades: [{ id: "g-old", percentage: 12 }], review: [] };
    const { store } = arrive({ stored: { result: JSON.stringify(earlier) } });
    await shown("Papers in this exam");
    expect(store.getState().exam.result).toEqual({});
    expect(localStorage.getItem("result")).toBe("{}");
  });
});

describe("the briefing wait and Begin", () => {
  it("counts the server's wait down, restarts it on a BRIEFING_WAIT refusal without a notice, then begins once", async () => {
    const server = fakeExamServer({
      startExamSession: () => ({ data: { startExamSession: sessionAnswer({ briefingWaitRemainingSecs: 30 }) } }),
      examQuestions: questionsAnswer,
      beginExamSession: (_v, call) =>
        call === 0
          ? refusal("FORBIDDEN", "Please read the briefing a little longer.", { reason: "BRIEFING_WAIT", waitSecs: 5 })
          : { data: { beginExamSession: sessionAnswer({ status: "ACTIVE", timeUsedSecs: 60 }) } },
    });
    const { store } = arrive();
    await shown("Papers in this exam");
    expect(beginButton()).toHaveProperty("textContent", "Please wait 30s…");
    expect(beginButton()).toHaveProperty("disabled", true);
    await advance(29_500);
    expect(beginButton()).toHaveProperty("textContent", "Please wait 1s…");
    await advance(500);
    expect(beginButton()).toHaveProperty("textContent", "Begin Exam");
    expect(beginButton()).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("checkbox"));
    expect(beginButton()).toHaveProperty("disabled", false);

    const noticeBefore = store.getState().notification;
    fireEvent.click(beginButton());
    await advance(0);
    expect(beginButton()).toHaveProperty("textContent", "Please wait 5s…");
    expect(store.getState().notification).toEqual(noticeBefore);
    await advance(5000);

    // Two presses before the screen has drawn the first: one request.
    fireEvent.click(beginButton());
    fireEvent.click(beginButton());
    await advance(0);
    expect(server.named("beginExamSession")).toHaveLength(2);
    expect(store.getState().exam.exam).toMatchObject({ time: 3540, initialTime: 3540 });
    expect(screen.getByRole("status").textContent).toBe("3Get ready…");
    // Begun: the button stays shut through the countdown.
    expect(beginButton()).toHaveProperty("disabled", true);
    fireEvent.click(beginButton());
    for (const count of ["2", "1"]) {
      await advance(1000);
      expect(screen.getByRole("status").textContent).toBe(`${count}Get ready…`);
    }
    expect(screen.queryByText("exam screen")).toBeNull();
    await advance(1000);
    await shown("exam screen");
    expect(server.named("beginExamSession")).toHaveLength(2);
  });

  it("writes nothing once the student has logged out while Begin was on its way", async () => {
    const held = heldReply();
    fakeExamServer({
      startExamSession: () => ({ data: { startExamSession: sessionAnswer() } }),
      examQuestions: questionsAnswer,
      beginExamSession: () => held.reply,
    });
    const { store } = arrive();
    await shown("Papers in this exam");
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(beginButton());
    await advance(0);
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    await shown("sign-in screen");
    await advance(0);
    held.release({ data: { beginExamSession: sessionAnswer({ status: "ACTIVE" }) } });
    await advance(5000);
    expect(store.getState().exam.exam).toEqual({});
    expect(localStorage.getItem("exam")).toBeNull();
    expect(screen.getByText("sign-in screen")).toBeTruthy();
  });
});
