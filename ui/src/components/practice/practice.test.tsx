import { act, fireEvent, screen, within } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PAPER, STUDENT } from "../../../tests/fixtures/examRoad";
import { fakeExamServer, refusal, unreachable, type FakeReply } from "../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import { setResponse, setTimeLeft } from "../../store/ExamStore";
import { buildPracticeQuestions, PRACTICE_BACKUP_KEY } from "../../store/practiceExam";
import ExamScreen from "../exam/ExamScreen";
import { createResponsesArray } from "../../records/responses";
import PracticeEntry from "./PracticeEntry";
import PracticeResult from "./PracticeResult";
import PracticeSetup from "./PracticeSetup";

vi.mock("../query/liveChannel", async (importOriginal) => {
  const original = await importOriginal<typeof import("../query/liveChannel")>();
  const fakes = await import("../../../tests/helpers/liveChannelFakes");
  const socket = fakes.fakeLiveSocket();
  const source = fakes.fakeStateSource();
  return { ...original, getLiveChannel: () => socket, getConnectionStateSource: () => source };
});

vi.setConfig({ testTimeout: 60_000 });

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const settle = async () => {
  for (let i = 0; i < 10; i++) await advance(0);
};
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const screenShown = () => document.querySelector("[data-screen]")?.getAttribute("data-screen");

const REAL_META = { name: "First term", type: "Paper 1", examTypeId: "paper-1", sessionId: "sess-1", time: 1200, initialTime: 1200 };
const SUBJECTS_STUDENT = {
  ...STUDENT,
  subjects: [
    { id: "sub-maths", name: "Mathematics" },
    { id: "sub-eng", name: "English" },
  ],
  class: { class: { id: "class-1", class: 1 } },
  school: { ...STUDENT.school, educationSystem: { classes: ["JSS 1", "JSS 2", "JSS 3"] } },
};

/** A signed-in student with a real exam in progress on this computer; the app's practice routes. */
function open(path: string, { handlers = {} as Parameters<typeof fakeExamServer>[0], student = SUBJECTS_STUDENT as object, realExam = true } = {}) {
  const server = fakeExamServer(handlers);
  localStorage.setItem("token", "t0k3n");
  localStorage.setItem("student", JSON.stringify(student));
  if (realExam) {
    const responses = createResponsesArray(PAPER);
    responses[0][0][0] = { ...responses[0][0][0], answer: "typed before practice" };
    localStorage.setItem("exam", JSON.stringify(REAL_META));
    localStorage.setItem("time", "777");
    localStorage.setItem("questions", JSON.stringify(PAPER));
    localStorage.setItem("responses", JSON.stringify(responses));
    localStorage.setItem("result", JSON.stringify({ grades: [{ id: "g-old", percentage: 40 }], review: [] }));
  }
  const before = realExam ? JSON.parse(JSON.stringify(Object.fromEntries(["exam", "time", "questions", "responses", "result"].map((k) => [k, localStorage.getItem(k)])))) : null;
  const view = renderWithStore(
    <Routes>
      <Route path="/practice" element={<PracticeEntry />} />
      <Route path="/practice-setup" element={<PracticeSetup />} />
      <Route path="/exam" element={<ExamScreen />} />
      <Route path="/practice-result" element={<PracticeResult />} />
      <Route path="/result" element={<p data-screen="Result">result</p>} />
      <Route path="/dashboard" element={<p data-screen="Dashboard">dashboard</p>} />
    </Routes>,
    { path },
  );
  return { server, before: before as Record<string, string | null> | null, ...view };
}

type Store = ReturnType<typeof open>["store"];
const answer = (store: Store, question: number, response: string) =>
  act(() => void store.dispatch(setResponse({ subject: 0, section: 0, question, response })));

/** Submit, and the status card's "Submit" when it asks first. */
async function handIn() {
  click("Submit");
  const asked = document.querySelector(".status-main");
  if (asked) fireEvent.click(asked);
  await settle();
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("the tutorial", () => {
  it("runs on the exam screen sending nothing, is scored on the computer and Exit puts the real exam back", async () => {
    const { server, store, before } = open("/practice");
    await settle();
    expect(screenShown()).toBe("Exam");
    expect(store.getState().exam.time).toBe(900);
    expect(localStorage.getItem(PRACTICE_BACKUP_KEY)).not.toBeNull();

    const [q1, q2] = buildPracticeQuestions()[0].sections[0].questions;
    await answer(store, 0, q1.answer!);
    await answer(store, 1, q2.answer!);
    await advance(30_000);
    await handIn();

    expect(screenShown()).toBe("PracticeResult");
    expect(screen.getByLabelText("Score").textContent).toBe("67%");
    expect(screen.getByText("Practice exam — nothing was saved")).toBeTruthy();
    expect(document.querySelector(".practice-review")).toBeNull();
    // Only the student's answering preferences are read, as on any exam screen; nothing is written.
    expect(server.calls.map((c) => c.operation).filter((o) => o !== "MyExamPreferences")).toEqual([]);

    click("Exit");
    expect(screenShown()).toBe("Dashboard");
    for (const [key, value] of Object.entries(before!)) expect(localStorage.getItem(key), key).toBe(value);
    expect(store.getState().exam.exam).toEqual(REAL_META);
    expect(store.getState().exam.time).toBe(777);
    expect(localStorage.getItem(PRACTICE_BACKUP_KEY)).toBeNull();
  });

  it("hands itself in when its clock runs out", async () => {
    const { store } = open("/practice", { realExam: false });
    await settle();
    await act(() => void store.dispatch(setTimeLeft(0)));
    await settle();
    expect(screenShown()).toBe("PracticeResult");
    expect(screen.getByLabelText("Score").textContent).toBe("0%");
  });

  it("Try practice again opens a fresh tutorial with a full clock and keeps the first backup", async () => {
    const { store } = open("/practice");
    await settle();
    const backup = localStorage.getItem(PRACTICE_BACKUP_KEY);
    await answer(store, 0, "anything");
    await act(() => void store.dispatch(setTimeLeft(5)));
    await handIn();
    click("Try practice again");
    await settle();
    expect(screenShown()).toBe("Exam");
    expect(store.getState().exam.time).toBe(900);
    expect(store.getState().exam.responses.flat(2).every((r) => r.answer === null)).toBe(true);
    expect(localStorage.getItem(PRACTICE_BACKUP_KEY)).toBe(backup);
  });
});

describe("the practice result without a practice attempt", () => {
  it("goes to the dashboard and leaves the real exam in hand alone", async () => {
    const { store } = open("/practice-result");
    await settle();
    expect(screenShown()).toBe("Dashboard");
    expect(store.getState().exam.exam).toEqual(REAL_META);
  });
});

const GENERATED = {
  examMeta: { name: "Mathematics practice", type: "Practice", practiceMode: true, practiceKind: "generated", subjectId: "sub-maths", timed: true, time: 180, initialTime: 180 },
  questions: [
    {
      id: "practice-p1",
      subject: { id: "sub-maths", name: "Mathematics" },
      paper: "practice",
      totalQuestions: 3,
      sections: [
        {
          id: "practice-p1-s1",
          name: "Practice",
          instructions: null,
          passage: null,
          passageImage: null,
          type: "MCQ",
          electiveAnswerCount: 0,
          questions: ["bank-1", "bank-2", "bank-3"].map((id) => ({
            id, question: `<p>Question ${id}</p>`, options: ["1", "2"], questionType: "MCQ", points: 1, compulsory: true,
            section: "practice-p1-s1", difficulty: "EASY", image: null, topic: "fractions", video: null,
          })),
        },
      ],
    },
  ],
};
const review = (id: string, studentAnswer: string | null, isCorrect: boolean, explanation: string | null = null) => ({
  id, question: `<p>Question ${id}</p>`, questionType: "MCQ", studentAnswer, correctAnswer: "2", isCorrect, explanation, points: 1,
});
const SCORED = {
  grades: [{ id: "g-p", subject: { name: "Mathematics" }, percentage: 33.33, totalPoints: 3, totalQuestions: 3, attempts: 2 }],
  responses: [review("bank-1", "2", true), review("bank-2", "1", false, "<p>Two halves make a whole.</p>"), review("bank-3", null, false)],
  timeTaken: 60,
};

describe("a generated practice", () => {
  it("from the form to the review, a failed scoring retried from the card, and Exit puts the real exam back", async () => {
    const scoring: FakeReply[] = [unreachable, refusal("BAD_USER_INPUT", "Unknown practice question: bank-9"), { data: { scorePracticeExam: SCORED } }];
    const { server, store, before } = open("/practice-setup", {
      handlers: {
        generatePracticeExam: () => ({ data: { generatePracticeExam: GENERATED } }),
        scorePracticeExam: (_v, call) => scoring[call],
      },
    });
    await settle();
    fireEvent.change(screen.getByRole("spinbutton"), { target: { value: "3" } });
    fireEvent.change(screen.getByPlaceholderText("e.g. fractions, algebra"), { target: { value: "fractions,, algebra\n" } });
    click("Generate practice exam");
    await settle();
    expect(server.named("generatePracticeExam")).toEqual([
      { input: { subjectId: "sub-maths", numberOfQuestions: 3, timed: true, topics: ["fractions", "algebra"] } },
    ]);
    expect(screenShown()).toBe("Exam");
    expect(JSON.parse(localStorage.getItem(PRACTICE_BACKUP_KEY)!).exam).toEqual(REAL_META);

    await answer(store, 0, "2");
    await answer(store, 1, "1");
    await act(() => void store.dispatch(setTimeLeft(120)));
    await handIn();
    // Never a score of 0: the card says what went wrong, and its button scores again.
    expect(screenShown()).toBe("Exam");
    expect(store.getState().status).toMatchObject({ notify: true, type: "error", message: "Could not score your practice exam." });
    fireEvent.click(document.querySelector(".status-main")!);
    await settle();
    expect(store.getState().status).toMatchObject({ type: "error", message: "Unknown practice question: bank-9" });
    fireEvent.click(document.querySelector(".status-main")!);
    await settle();

    const sent = server.named("scorePracticeExam");
    expect(sent).toHaveLength(3);
    expect(sent[2]).toEqual({
      input: {
        subjectId: "sub-maths",
        timeTaken: 60,
        responses: [
          { subjectId: "practice-p1", sectionId: "practice-p1-s1", id: "bank-1", answer: "2" },
          { subjectId: "practice-p1", sectionId: "practice-p1-s1", id: "bank-2", answer: "1" },
          { subjectId: "practice-p1", sectionId: "practice-p1-s1", id: "bank-3", answer: null },
        ],
      },
    });
    expect(server.calls.some((c) => ["saveExamSession", "submitResponse", "reportViolation"].includes(c.operation))).toBe(false);

    expect(screenShown()).toBe("PracticeResult");
    expect(screen.getByLabelText("Score").textContent).toBe("33.33%");
    const cards = [...document.querySelectorAll<HTMLElement>(".practice-review-card")];
    expect(cards.map((c) => c.dataset.outcome)).toEqual(["right", "wrong", "wrong"]);
    expect(within(cards[0]).queryByText("Correct answer:")).toBeNull();
    expect(within(cards[1]).getByText("Correct answer:")).toBeTruthy();
    expect(within(cards[1]).getByText("Two halves make a whole.")).toBeTruthy();
    expect(within(cards[2]).getByText("(no answer)")).toBeTruthy();

    click("Exit");
    expect(screenShown()).toBe("Dashboard");
    for (const [key, value] of Object.entries(before!)) expect(localStorage.getItem(key), key).toBe(value);
    expect(localStorage.getItem(PRACTICE_BACKUP_KEY)).toBeNull();
  });
});

describe("the practice setup form", () => {
  it.each([
    ["0", "Number of questions must be between 1 and 100."],
    ["101", "Number of questions must be between 1 and 100."],
    ["", "Number of questions must be between 1 and 100."],
    ["-3", "Number of questions must be between 1 and 100."],
  ])("a count of %j shows its error and sends nothing", async (count, error) => {
    const { server } = open("/practice-setup", { realExam: false });
    await settle();
    fireEvent.change(screen.getByRole("spinbutton"), { target: { value: count } });
    click("Generate practice exam");
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(error);
    expect(server.calls).toEqual([]);
  });

  it("a student with no subjects is told to select one; nothing is sent", async () => {
    const { server } = open("/practice-setup", { realExam: false, student: { ...STUDENT, subjects: [] } });
    await settle();
    expect(screen.getByRole("combobox").textContent).toBe("No subjects registered");
    expect(screen.getByText("Using your own class")).toBeTruthy();
    click("Generate practice exam");
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Select a subject.");
    expect(server.calls).toEqual([]);
  });

  it("asks for the class names once, sends the chosen class, and keeps the form on a refusal", async () => {
    const { server } = open("/practice-setup", {
      realExam: false,
      handlers: {
        canonicalClassNames: () => ({ data: { canonicalClassNames: ["JSS 1", "JSS 2", "SSS 1"] } }),
        generatePracticeExam: () => refusal("NOT_FOUND", "No practice questions match your choice. Try other topics or another class."),
      },
    });
    await settle();
    expect(screen.getByText("Using your class — JSS 2")).toBeTruthy();
    click("Choose a different class");
    await settle();
    const classes = screen.getByLabelText("Class") as HTMLSelectElement;
    expect([...classes.options].map((o) => o.text)).toEqual(["My class — JSS 2", "JSS 1", "JSS 2", "SSS 1"]);
    fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "sub-eng" } });
    fireEvent.change(classes, { target: { value: "SSS 1" } });
    fireEvent.click(screen.getByRole("checkbox"));
    click("Generate practice exam");
    await settle();
    click("Generate practice exam");
    await settle();
    expect(server.named("canonicalClassNames")).toEqual([{ system: "Nigerian System" }]);
    expect(server.named("generatePracticeExam")[0]).toEqual({
      input: { subjectId: "sub-eng", numberOfQuestions: 10, timed: false, classFilterName: "SSS 1" },
    });
    expect(screen.getByRole("alert").textContent).toBe("No practice questions match your choice. Try other topics or another class.");
    expect(classes.value).toBe("SSS 1");
    expect(screenShown()).toBe("PracticeSetup");
  });

  it("a transport failure shows the client's own words", async () => {
    open("/practice-setup", { realExam: false, handlers: { generatePracticeExam: () => unreachable } });
    await settle();
    click("Generate practice exam");
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Could not generate a practice exam.");
  });
});
