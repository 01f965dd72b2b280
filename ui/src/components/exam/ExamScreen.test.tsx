import { act, fireEvent, screen } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DASHBOARD_META, PAPER, STUDENT } from "../../../tests/fixtures/examRoad";
import { fakeExamServer, heldReply, refusal, unreachable, type FakeReply } from "../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import { setTimeLeft } from "../../store/ExamStore";
import ExamScreen from "./ExamScreen";
import { createResponsesArray } from "../../records/responses";

// The live channel stays on this computer: a socket that never connects.
vi.mock("../query/liveChannel", async (importOriginal) => {
  const original = await importOriginal<typeof import("../query/liveChannel")>();
  const fakes = await import("../../../tests/helpers/liveChannelFakes");
  const socket = fakes.fakeLiveSocket();
  const source = fakes.fakeStateSource();
  return { ...original, getLiveChannel: () => socket, getConnectionStateSource: () => source };
});

vi.setConfig({ testTimeout: 60_000 });

const MANUAL = "Please check your internet connection and try submitting manually.";
const GRADES = { grades: [{ attempts: 1, id: "g-now", subject: { name: "mathematics" }, percentage: 80, totalPoints: 10, totalQuestions: 5 }], review: [] };

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const settle = async () => {
  for (let i = 0; i < 10; i++) await advance(0);
};

/** The exam screen of a begun session of the fixture paper (in the server's order), `time` seconds left. */
function sit({ time = 1200, meta = {} as Record<string, unknown>, handlers = {} as Parameters<typeof fakeExamServer>[0] } = {}) {
  const server = fakeExamServer({ saveExamSession: () => ({ data: { saveExamSession: { id: "sess-1" } } }), ...handlers });
  localStorage.setItem("token", "t0k3n");
  localStorage.setItem("student", JSON.stringify(STUDENT));
  localStorage.setItem("exam", JSON.stringify({ ...DASHBOARD_META, sessionId: "sess-1", time, initialTime: 1200, ...meta }));
  localStorage.setItem("time", String(time));
  localStorage.setItem("questions", JSON.stringify(PAPER));
  localStorage.setItem("responses", JSON.stringify(createResponsesArray(PAPER)));
  const view = renderWithStore(
    <Routes>
      <Route path="/exam" element={<ExamScreen />} />
      <Route path="/result" element={<p>result screen</p>} />
    </Routes>,
    { path: "/exam" },
  );
  return { server, ...view };
}

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const status = (store: ReturnType<typeof sit>["store"]) => store.getState().status;
/** Submit, then the card's "Submit": the paper has answers owed, so the card asks first. */
async function handIn() {
  click("Submit");
  fireEvent.click(document.querySelector(".status-main")!);
  await settle();
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("handing in", () => {
  it("retries a transient failure after 10, 30 and 60 s, then asks the student to retry by hand", async () => {
    const { server, store } = sit({ handlers: { submitResponse: () => unreachable } });
    await settle();
    await handIn();
    const sent = () => server.named("submitResponse").length;
    expect(sent()).toBe(1);
    for (const [delay, after] of [[10, 2], [30, 3], [60, 4]]) {
      expect(status(store)).toMatchObject({ type: "error", message: `Retrying submission in ${delay} seconds…` });
      await advance(1000);
      expect(status(store).message).toBe(`Retrying submission in ${delay - 1} seconds…`);
      await advance((delay - 1) * 1000 - 1);
      expect(sent(), `nothing before ${delay} s`).toBe(after - 1);
      await advance(1);
      await settle();
      expect(sent()).toBe(after);
    }
    expect(status(store)).toMatchObject({ type: "error", message: MANUAL });
    await advance(600_000);
    expect(sent()).toBe(4);
    // The card's button hands in at once, any time.
    fireEvent.click(document.querySelector(".status-main")!);
    await settle();
    expect(sent()).toBe(5);
  });

  it("follows the shorter schedule a test run gives, and only a well-formed one", async () => {
    const scope = globalThis as { __CBT_TEST_SETTINGS__?: unknown };
    for (const [settings, delays] of [
      [{ submitRetryDelaysSecs: [1, 2] }, [1, 2]],
      [{ submitRetryDelaysSecs: [0, 2] }, [10, 30, 60]],
    ] as const) {
      scope.__CBT_TEST_SETTINGS__ = settings;
      try {
        const { server, store, unmount } = sit({ handlers: { submitResponse: () => unreachable } });
        await settle();
        await handIn();
        for (const [n, delay] of delays.entries()) {
          expect(status(store)).toMatchObject({ type: "error", message: `Retrying submission in ${delay} seconds…` });
          await advance(delay * 1000);
          await settle();
          expect(server.named("submitResponse")).toHaveLength(n + 2);
        }
        expect(status(store)).toMatchObject({ type: "error", message: MANUAL });
        unmount();
      } finally {
        delete scope.__CBT_TEST_SETTINGS__;
        localStorage.clear();
      }
    }
  });

  it("the card's button during a countdown hands in at once and stops the countdown", async () => {
    const { server, store } = sit({ handlers: { submitResponse: (_v, call) => (call === 0 ? unreachable : { data: { submitResponse: { ...GRADES, timeTaken: 60 } } }) } });
    await settle();
    await handIn();
    await advance(3000);
    fireEvent.click(document.querySelector(".status-main")!);
    await settle();
    expect(server.named("submitResponse")).toHaveLength(2);
    expect(screen.getByText("result screen")).toBeTruthy();
    expect(status(store).notify).toBe(false);
    await advance(60_000);
    expect(server.named("submitResponse")).toHaveLength(2);
  });

  it("a refusal shows the server's words at once and is never retried by itself", async () => {
    const { server, store } = sit({ handlers: { submitResponse: () => refusal("BAD_USER_INPUT", "Unknown term: t9") } });
    await settle();
    await handIn();
    expect(status(store)).toMatchObject({ type: "error", message: "Unknown term: t9" });
    await advance(120_000);
    expect(server.named("submitResponse")).toHaveLength(1);
  });

  it("Cancel on the question card closes it and hands nothing in", async () => {
    const { server, store } = sit();
    await settle();
    click("Submit");
    expect(status(store)).toMatchObject({ type: "warning", message: "You still have 5 unanswered questions. Submit anyway?" });
    click("Cancel");
    await settle();
    expect(status(store).notify).toBe(false);
    expect(server.named("submitResponse")).toHaveLength(0);
  });

  it.each<[string, FakeReply | null, string]>([
    ["the answer comes back", null, "g-now"],
    ["already handed in (by the server at the violation limit): this session's result is fetched", { data: { myExamResult: { sessionId: "sess-1", ...GRADES } } }, "g-now"],
  ])("%s: the result stored is this session's and no unsaved answer is kept", async (_name, found, gradeId) => {
    const { server, store } = sit({
      handlers: {
        // The last save does not get through: only the hand-in carries the answer.
        saveExamSession: () => unreachable,
        submitResponse: () => (found ? refusal("CONFLICT", "This exam has already been handed in.") : { data: { submitResponse: { ...GRADES, timeTaken: 60 } } }),
        MyExamResult: () => found ?? { data: { myExamResult: null } },
      },
    });
    await settle();
    fireEvent.click(screen.getByLabelText("3"));
    expect(localStorage.getItem("unsavedAnswers:sess-1")).toBe('{"q1":"3"}');
    await handIn();
    expect(screen.getByText("result screen")).toBeTruthy();
    expect((store.getState().exam.result as typeof GRADES).grades.map((g) => g.id)).toEqual([gradeId]);
    expect(localStorage.getItem("unsavedAnswers:sess-1")).toBeNull();
    expect(server.named("MyExamResult")).toEqual(found ? [{ sessionId: "sess-1" }] : []);
  });

  it("a hand-in order arriving after the student's own hand-in came back sends nothing more", async () => {
    // The server answers the violation only after the student's hand-in has come back.
    const violationAnswer = heldReply();
    const { server } = sit({
      meta: { settings: { ...DASHBOARD_META.settings, security: { preventTabSwitch: true, maxViolations: 1 } } },
      handlers: {
        reportViolation: () => violationAnswer.reply,
        submitResponse: () => ({ data: { submitResponse: { ...GRADES, timeTaken: 60 } } }),
      },
    });
    await settle();
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    document.dispatchEvent(new Event("visibilitychange"));
    visibility.mockRestore();
    await settle();
    expect(server.named("reportViolation")).toHaveLength(1);
    await handIn();
    expect(screen.getByText("result screen")).toBeTruthy();
    violationAnswer.release({ data: { reportViolation: { violations: 1, autoSubmitted: true } } });
    await settle();
    await advance(60_000);
    expect(server.named("submitResponse")).toHaveLength(1);
  });

  it("a CONFLICT for a paper the server has no result for stays a refusal", async () => {
    const { store } = sit({
      handlers: {
        submitResponse: () => refusal("CONFLICT", "This exam has not begun yet, so it cannot be handed in."),
        MyExamResult: () => ({ data: { myExamResult: null } }),
      },
    });
    await settle();
    await handIn();
    expect(status(store)).toMatchObject({ type: "error", message: "This exam has not begun yet, so it cannot be handed in." });
    expect(screen.queryByText("result screen")).toBeNull();
  });
});

describe("time-up", () => {
  it("hands in once by itself when the paper says so", async () => {
    const { server, store } = sit({ time: 2, handlers: { submitResponse: () => unreachable } });
    await settle();
    await advance(2000);
    await settle();
    expect(server.named("submitResponse")).toHaveLength(1);
    expect(store.getState().notification).toMatchObject({ result: "error", message: "Time's up!" });
    expect(screen.queryByRole("alertdialog", { name: "Time's up" })).toBeNull();
    // Its retries belong to the hand-in, not to time-up: the next one comes after 10 s, as one.
    await advance(10_000);
    await settle();
    expect(server.named("submitResponse")).toHaveLength(2);
  });

  it("waits for the student behind the dialog when the paper says so; added time lifts it", async () => {
    const { server, store } = sit({
      time: 2,
      meta: { typeSettings: { submission: { autoSubmitOnTimeUp: false } } },
      handlers: { submitResponse: () => ({ data: { submitResponse: { ...GRADES, timeTaken: 60 } } }) },
    });
    await settle();
    fireEvent.click(screen.getByLabelText("3"));
    await advance(2000);
    await settle();
    expect(store.getState().notification.message).toBe("Time's up. Your answers are saved. Press Submit to hand them in.");
    expect(server.named("saveExamSession")).toHaveLength(1);
    const dialog = screen.getByRole("alertdialog", { name: "Time's up" });
    expect(dialog.textContent).toContain("Your answers have been saved. You can't change them any more. Press Submit to hand them in.");
    expect(document.querySelector(".exam-main")?.hasAttribute("inert")).toBe(true);
    await advance(60_000);
    expect(server.named("submitResponse")).toHaveLength(0);

    act(() => void store.dispatch(setTimeLeft(60)));
    expect(screen.queryByRole("alertdialog", { name: "Time's up" })).toBeNull();
    await advance(60_000);
    await settle();
    expect(screen.getByRole("alertdialog", { name: "Time's up" })).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "Submit" }).find((b) => dialog.contains(b) || b.closest(".timeup-card"))!);
    await settle();
    expect(server.named("submitResponse")).toHaveLength(1);
    expect(screen.getByText("result screen")).toBeTruthy();
  });
});

describe("answering and moving", () => {
  const questionText = () => document.querySelector(".question-text")?.textContent;

  it("the arrow keys move one question, except in a field or when going back is off", async () => {
    sit({ meta: { typeSettings: { navigation: { allowBackNavigation: false } } } });
    await settle();
    expect(questionText()).toBe("Question q1");
    fireEvent.keyDown(document, { key: "ArrowRight" });
    expect(questionText()).toBe("Question q2");
    fireEvent.keyDown(document, { key: "ArrowLeft" });
    expect(questionText()).toBe("Question q2");
    fireEvent.keyDown(screen.getByLabelText("green"), { key: "ArrowRight" });
    expect(questionText()).toBe("Question q2");
    fireEvent.keyDown(document, { key: "ArrowRight" });
    fireEvent.keyDown(document, { key: "ArrowRight" });
    // Across the section's end into the next section.
    expect(questionText()).toBe("Question q4");
  });

  it("Clear answer leaves the empty answer, marks it unsaved and goes", async () => {
    const { store } = sit();
    await settle();
    expect(screen.queryByRole("button", { name: "Clear answer" })).toBeNull();
    fireEvent.click(screen.getByLabelText("4"));
    click("Clear answer");
    expect(store.getState().exam.responses[0][0][0].answer).toBe("");
    expect(store.getState().exam.isDirty).toBe(true);
    expect(screen.queryByRole("button", { name: "Clear answer" })).toBeNull();
    expect(document.querySelector(".pallet-cell.answered")).toBeNull();
  });

  it("flags a question with its trimmed comment; spaces alone send nothing, and moving on drops the comment", async () => {
    const { server, store } = sit({
      handlers: {
        flagQuestion: (_v, call) =>
          call === 0 ? refusal("INTERNAL", "") : { data: { flagQuestion: { success: true, message: null } } },
      },
    });
    await settle();
    const comment = () => screen.queryByPlaceholderText("What's wrong with this question? (e.g. no correct option, unclear wording)");
    click("Flag this question");
    fireEvent.change(comment()!, { target: { value: "   " } });
    expect(screen.getByRole("button", { name: "Submit flag" })).toHaveProperty("disabled", true);
    fireEvent.change(comment()!, { target: { value: "typed for q1" } });
    fireEvent.keyDown(document, { key: "ArrowRight" });
    expect(comment()).toBeNull();
    click("Flag this question");
    expect((comment() as HTMLTextAreaElement).value).toBe("");
    fireEvent.change(comment()!, { target: { value: "  no correct option  " } });
    click("Submit flag");
    await settle();
    // A failure keeps the panel and its comment for another try.
    expect(store.getState().notification).toMatchObject({ result: "error", message: "Could not flag this question." });
    expect((comment() as HTMLTextAreaElement).value).toBe("  no correct option  ");
    click("Submit flag");
    await settle();
    expect(server.named("flagQuestion").map((v) => v.input)).toEqual([
      { subQuestionId: "q2", comment: "no correct option", context: "EXAM", sessionId: "sess-1" },
      { subQuestionId: "q2", comment: "no correct option", context: "EXAM", sessionId: "sess-1" },
    ]);
    expect(comment()).toBeNull();
    expect(store.getState().notification).toMatchObject({
      result: "success",
      message: "Thanks — this question has been flagged for your teacher to review.",
    });
  });
});
