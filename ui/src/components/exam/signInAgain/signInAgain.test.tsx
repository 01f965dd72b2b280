import { act, fireEvent, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeExamServer, refusal, type FakeReply } from "../../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../../tests/helpers/renderWithStore";
import { setExam, setResponse, setResponses } from "../../../store/ExamStore";
import { setStudent } from "../../../store/StudentStore";
import { createAppStore, type AppStore } from "../../../store/Store";
import { readUnsavedAnswers } from "../../../store/unsavedAnswers";
import { useExamSecurity } from "../security/useExamSecurity";
import { DEBOUNCE_SAVE_MS, useAutosave } from "../submission/useAutosave";
import { SignInAgainPrompt } from "./SignInAgainPrompt";
import { createSignInGate, examSignInGate } from "./signInGate";
import { signInAgainKind, signInAgainReady, SIGN_IN_AGAIN_OTHER_STUDENT } from "./signInAgain";

const STUDENT = { id: "stu-1", studentId: "CRA/2026/001", firstName: "Ada", lastName: "Okafor", isExternalCandidate: false };
const CANDIDATE = { id: "cand-1", studentId: "EXT-77", firstName: "Walk", lastName: "Up", isExternalCandidate: true };

// The server takes only the token "fresh"; the old one was revoked.
const signedOut = () => localStorage.getItem("token") !== "fresh";
const refusedSignIn = refusal("UNAUTHENTICATED", "You are not signed in.");

function server(signInAs: (variables: Record<string, unknown>) => FakeReply) {
  return fakeExamServer({
    saveExamSession: () => (signedOut() ? refusedSignIn : { data: { saveExamSession: { id: "s1" } } }),
    reportViolation: () =>
      signedOut() ? refusedSignIn : { data: { reportViolation: { violations: 1, autoSubmitted: false } } },
    studentLogin: signInAs,
    redeemExamCode: signInAs,
  });
}

function Exam() {
  const position = useRef({ subject: 0, section: 0, question: 0 });
  useAutosave(position);
  const { recordViolation } = useExamSecurity({ settings: null, sessionId: "s1", onAutoSubmitted: () => {} });
  return (
    <>
      <button type="button" onClick={() => recordViolation("tab_switch")}>
        report
      </button>
      <SignInAgainPrompt />
    </>
  );
}

function mount(student: Record<string, unknown>): AppStore & { unmount: () => void } {
  const store = createAppStore(localStorage);
  store.dispatch(setStudent(student));
  store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 600, initialTime: 900 }));
  store.dispatch(
    setResponses([
      [
        [
          { subjectId: "p", sectionId: "c", id: "q1", answer: null },
          { subjectId: "p", sectionId: "c", id: "q2", answer: null },
        ],
      ],
    ]),
  );
  const { unmount } = renderWithStore(<Exam />, { store, path: "/exam" });
  return Object.assign(store, { unmount });
}

const answer = (store: AppStore, question: number, text: string) =>
  act(() => void store.dispatch(setResponse({ subject: 0, section: 0, question, response: text })));
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("token", "revoked");
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

// Whole screens with the store, the GraphQL client and three hooks: slow on a busy machine.
describe("an ended sign-in during the exam", { timeout: 20_000 }, () => {
  it("holds the refused save and violation report behind one prompt, then sends both again once signed in", async () => {
    const wire = server((v) =>
      v.password === "exam1234"
        ? { data: { studentLogin: { token: "fresh", student: { id: "stu-1" } } } }
        : refusal("UNAUTHENTICATED", "Incorrect student ID or password."),
    );
    const store = mount(STUDENT);
    answer(store, 0, "A");
    answer(store, 1, "B");
    await advance(DEBOUNCE_SAVE_MS);
    fireEvent.click(screen.getByText("report"));
    await advance(0);

    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    expect(screen.getByLabelText<HTMLInputElement>("Student ID").value).toBe("CRA/2026/001");
    expect(screen.getByLabelText<HTMLInputElement>("Student ID").readOnly).toBe(true);
    expect(screen.getByRole("button", { name: "Sign in" })).toHaveProperty("disabled", true);
    // Nothing went again on its own while the student was away from the keyboard.
    await advance(60_000);
    expect(wire.named("saveExamSession")).toHaveLength(1);
    expect(wire.named("reportViolation")).toHaveLength(1);
    expect(store.getState().exam.isDirty).toBe(true);
    expect(readUnsavedAnswers("s1")).toEqual({ q1: "A", q2: "B" });

    type("Password", "wrong");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await advance(0);
    expect(screen.getByRole("alert").textContent).toBe("Incorrect student ID or password.");
    expect(localStorage.getItem("token")).toBe("revoked");

    type("Password", "exam1234");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await advance(10);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(localStorage.getItem("token")).toBe("fresh");
    expect(wire.named("studentLogin").at(-1)).toEqual({ studentId: "CRA/2026/001", password: "exam1234" });
    const saves = wire.named("saveExamSession") as { input: { responses: { id: string; answer: string }[] } }[];
    expect(saves).toHaveLength(2);
    expect(saves[1].input.responses.map((r) => r.answer)).toEqual(["A", "B"]);
    expect(wire.named("reportViolation")).toEqual([
      { input: { sessionId: "s1", type: "tab_switch" } },
      { input: { sessionId: "s1", type: "tab_switch" } },
    ]);
    expect(store.getState().exam.isDirty).toBe(false);
    expect(store.getState().exam.time).toBe(600);
    expect(readUnsavedAnswers("s1")).toEqual({});
  });

  it("asks a walk-up candidate for the code and names, and never keeps a token that names someone else", async () => {
    let whom = "someone-else";
    const wire = server(() => ({ data: { redeemExamCode: { token: "fresh", student: { id: whom } } } }));
    const store = mount(CANDIDATE);
    answer(store, 0, "A");
    await advance(DEBOUNCE_SAVE_MS);

    expect(screen.queryByLabelText("Password")).toBeNull();
    expect(screen.getByLabelText<HTMLInputElement>("First Name").value).toBe("Walk");
    expect(screen.getByLabelText<HTMLInputElement>("Last Name").value).toBe("Up");
    type("Exam Code", " PAPER1-0001 ");
    fireEvent.click(screen.getByRole("button", { name: "Resume exam" }));
    await advance(0);
    expect(screen.getByRole("alert").textContent).toBe(SIGN_IN_AGAIN_OTHER_STUDENT);
    expect(localStorage.getItem("token")).toBe("revoked");

    whom = "cand-1";
    fireEvent.click(screen.getByRole("button", { name: "Resume exam" }));
    await advance(10);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(wire.named("redeemExamCode").at(-1)).toEqual({
      input: { code: "PAPER1-0001", firstName: "Walk", lastName: "Up", isResuming: true },
    });
    expect(wire.named("saveExamSession")).toHaveLength(2);
    expect(store.getState().exam.isDirty).toBe(false);
  });

  it("lets a waiting save give up when the screen is left, and holds no request afterwards", async () => {
    const wire = server(() => refusedSignIn);
    const store = mount(STUDENT);
    answer(store, 0, "A");
    await advance(DEBOUNCE_SAVE_MS);
    expect(examSignInGate.isOpen()).toBe(true);
    store.unmount();
    expect(examSignInGate.isOpen()).toBe(false);
    expect(await examSignInGate.request()).toBe(false);
    await advance(60_000);
    expect(wire.named("saveExamSession")).toHaveLength(1);
    expect(readUnsavedAnswers("s1")).toEqual({ q1: "A" });
  });
});

describe("the sign-in gate", () => {
  it("opens once for many requests, answers them all, and after being abandoned holds nobody", async () => {
    const gate = createSignInGate();
    const seen: boolean[] = [];
    const listener = vi.fn();
    gate.subscribe(listener);
    const waits = [gate.request(), gate.request(), gate.request()];
    expect(gate.isOpen()).toBe(true);
    expect(listener).toHaveBeenCalledTimes(1);
    gate.signedIn();
    seen.push(...(await Promise.all(waits)));
    expect(seen).toEqual([true, true, true]);
    expect(gate.isOpen()).toBe(false);

    const pending = gate.request();
    gate.abandon();
    expect(await pending).toBe(false);
    expect(await gate.request()).toBe(false);
    expect(gate.isOpen()).toBe(false);
    gate.reopen();
    void gate.request();
    expect(gate.isOpen()).toBe(true);
  });

  it.each([
    ["a student with an ID", STUDENT, "student"],
    ["a walk-up candidate", CANDIDATE, "code"],
    ["a record without an ID", { id: "x" }, "code"],
  ] as const)("renews %s with the %s form", (_name, student, kind) => expect(signInAgainKind(student)).toBe(kind));

  it.each([
    [{ kind: "student", studentId: "CRA/2026/001", password: "" }, false],
    [{ kind: "student", studentId: "CRA/2026/001", password: " " }, true],
    [{ kind: "code", code: "X", firstName: " ", lastName: "Up" }, false],
    [{ kind: "code", code: "X", firstName: "Walk", lastName: "Up" }, true],
  ] as const)("form %o may be sent: %s", (fields, ready) => expect(signInAgainReady(fields)).toBe(ready));
});
