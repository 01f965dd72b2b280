import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeExamServer, refusal, unreachable, type FakeReply } from "../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import { logout, setStudent } from "../../store/StudentStore";
import { ExamGuideGate } from "./ExamGuideGate";
import { reopenExamGuide } from "./reopenExamGuide";
import { DISMISSAL_PENDING_KEY } from "./useGuideDismissal";

const ADA = { id: "student-ada", firstName: "Ada", hasSeenExamGuide: false, isExternalCandidate: false };
const BOLA = { id: "student-bola", firstName: "Bola", hasSeenExamGuide: true, isExternalCandidate: false };

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const shown = () => document.querySelector("[data-guide]") !== null;
const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const accepted: FakeReply = { data: { dismissExamGuide: { id: ADA.id, hasSeenExamGuide: true } } };

function mount(student: object | null, path = "/dashboard") {
  if (student) localStorage.setItem("student", JSON.stringify(student));
  return renderWithStore(<ExamGuideGate />, { path });
}

// The guide's code is fetched the first time it is drawn; drawn once here, so every case below sees
// it at once, as every sign-in after the first does.
beforeAll(async () => {
  fakeExamServer({ dismissExamGuide: () => accepted });
  mount({ ...ADA, id: "warm-up" });
  await waitFor(() => expect(shown()).toBe(true), { timeout: 15_000 });
  cleanup();
  localStorage.clear();
});

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the gate over one sign-in", () => {
  it("decides once per student: a later change of the flag waits for the next sign-in; a new student decides again", async () => {
    fakeExamServer({ dismissExamGuide: () => accepted });
    const { store } = mount(ADA);
    expect(shown()).toBe(true);
    act(() => void store.dispatch(setStudent({ ...ADA, hasSeenExamGuide: true })));
    expect(shown()).toBe(true);

    act(() => void store.dispatch(logout()));
    expect(shown()).toBe(false);
    act(() => void store.dispatch(setStudent(BOLA)));
    expect(shown()).toBe(false);
    act(() => void store.dispatch(setStudent({ ...BOLA, hasSeenExamGuide: false })));
    expect(shown()).toBe(false);
    act(() => void store.dispatch(setStudent(ADA)));
    expect(shown()).toBe(true);
  });

  it("asked for again, it closes without touching the student record or the server", async () => {
    const server = fakeExamServer({ dismissExamGuide: () => accepted });
    const { store } = mount(BOLA);
    expect(shown()).toBe(false);
    act(() => reopenExamGuide());
    expect(shown()).toBe(true);
    press("Next");
    press("Skip");
    await advance(0);
    expect(shown()).toBe(false);
    expect(store.getState().student.student).toEqual(BOLA);
    expect(server.named("dismissExamGuide")).toHaveLength(0);
  });
});

describe("recording a dismissal", () => {
  it.each<[string, FakeReply[], number, number]>([
    // name, replies in turn, attempts after 5 + 10 + 20 s, attempts after a further minute
    ["taken at once", [accepted], 1, 1],
    ["the server unreachable twice, then taken", [unreachable, unreachable, accepted], 3, 3],
    ["refused for good: not sent again", [refusal("UNAUTHENTICATED", "Sign in again.")], 1, 1],
  ])("%s", async (_name, replies, attemptsSoon, attemptsLater) => {
    const server = fakeExamServer({ dismissExamGuide: (_v, call) => replies[Math.min(call, replies.length - 1)] });
    const { store } = mount(ADA);
    press("Skip");
    expect(shown()).toBe(false);
    expect(store.getState().student.student).toMatchObject({ hasSeenExamGuide: true });
    await advance(35_000);
    expect(server.named("dismissExamGuide")).toHaveLength(attemptsSoon);
    expect(localStorage.getItem(DISMISSAL_PENDING_KEY)).toBeNull();
    await advance(60_000);
    expect(server.named("dismissExamGuide")).toHaveLength(attemptsLater);
    expect(shown()).toBe(false);
  });

  it("a code candidate's dismissal records nothing", async () => {
    const server = fakeExamServer({ dismissExamGuide: () => accepted });
    const candidate = { id: "candidate-1", isExternalCandidate: true, hasSeenExamGuide: false };
    const { store } = mount(candidate, "/briefing");
    press("Skip");
    await advance(10_000);
    expect(server.named("dismissExamGuide")).toHaveLength(0);
    expect(store.getState().student.student).toEqual(candidate);
    expect(localStorage.getItem(DISMISSAL_PENDING_KEY)).toBeNull();
  });

  it("a dismissal left unsent by the last start is sent at this one", async () => {
    const server = fakeExamServer({ dismissExamGuide: () => accepted });
    localStorage.setItem(DISMISSAL_PENDING_KEY, JSON.stringify(ADA.id));
    mount({ ...ADA, hasSeenExamGuide: true });
    expect(shown()).toBe(false);
    await advance(0);
    await advance(0);
    expect(server.named("dismissExamGuide")).toHaveLength(1);
    expect(localStorage.getItem(DISMISSAL_PENDING_KEY)).toBeNull();
  });
});
