import { act, render } from "@testing-library/react";
import { useRef } from "react";
import { Provider } from "react-redux";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setExam, setPaused, setResponse, setResponses } from "../../../store/ExamStore";
import { createAppStore, type AppStore } from "../../../store/Store";
import { readUnsavedAnswers } from "../../../store/unsavedAnswers";
import { setGraphQLClient } from "../../query/client";
import { createGraphQLClient } from "../../query/graphqlClient";
import { DEBOUNCE_SAVE_MS, PERIODIC_SAVE_MS, useAutosave } from "./useAutosave";

type Reply = { status: number; body: unknown };
let replies: Reply[] = [];
let sent: { input: { responses: { id: string; answer: string | null }[] } }[] = [];

// The exam server's side of the wire: each save answers with the next queued reply (success when
// none is queued), after a tick, as a network would.
const defaultFetch = async (_url: RequestInfo | URL, init?: RequestInit) => {
  sent.push(JSON.parse(String(init?.body)).variables);
  const reply = replies.shift() ?? { status: 200, body: { data: { saveExamSession: { id: "s1" } } } };
  await Promise.resolve();
  return new Response(JSON.stringify(reply.body), { status: reply.status });
};
const fakeFetch = vi.fn(defaultFetch);

const transient = (): Reply => ({ status: 502, body: {} });
const permanent = (code: string): Reply => ({
  status: 200,
  body: { data: null, errors: [{ message: "Session already submitted", extensions: { code } }] },
});

function Screen() {
  const position = useRef({ subject: 0, section: 0, question: 0 });
  useAutosave(position);
  return null;
}

function mount(): AppStore {
  const store = createAppStore(localStorage);
  store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 600, initialTime: 900 }));
  store.dispatch(setResponses([[[{ subjectId: "p", sectionId: "c", id: "q1", answer: null }]]]));
  render(
    <Provider store={store}>
      <Screen />
    </Provider>,
  );
  return store;
}

/** Holds the next save on the wire until the returned function is called; it then succeeds. */
function holdNextSave(): () => void {
  let release: () => void = () => {};
  fakeFetch.mockImplementationOnce(async (_url, init) => {
    sent.push(JSON.parse(String(init?.body)).variables);
    await new Promise<void>((resolve) => (release = resolve));
    return new Response(JSON.stringify({ data: { saveExamSession: { id: "s1" } } }), { status: 200 });
  });
  return () => release();
}

const answer = (store: AppStore, text: string) =>
  act(() => void store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: text })));
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(() => {
  localStorage.clear();
  replies = [];
  sent = [];
  vi.useFakeTimers();
  setGraphQLClient(createGraphQLClient("http://exam.test/graphql", fakeFetch as typeof fetch));
});
afterEach(() => vi.useRealTimers());

describe("when saves are sent", () => {
  it("sends nothing while nothing changed, then once 4 s after the last change", async () => {
    const store = mount();
    await advance(PERIODIC_SAVE_MS * 2);
    expect(sent).toHaveLength(0);

    answer(store, "A");
    await advance(DEBOUNCE_SAVE_MS - 1000);
    answer(store, "B");
    await advance(DEBOUNCE_SAVE_MS - 1);
    expect(sent).toHaveLength(0);
    await advance(1);
    expect(sent).toHaveLength(1);
    expect(sent[0].input.responses[0].answer).toBe("B");
    expect(store.getState().exam.isDirty).toBe(false);
    expect(store.getState().exam.lastSyncedAt).not.toBeNull();
    expect(readUnsavedAnswers("s1")).toEqual({});
  });

  it("retries transient failures after 2, 4, 8, 16 and 30 s, and a success resets the delay", async () => {
    const store = mount();
    // Paused, so the periodic save stays out of the way of the retry schedule being measured.
    act(() => void store.dispatch(setPaused(true)));
    replies = [transient(), transient(), transient(), transient(), transient()];
    answer(store, "A");
    await advance(DEBOUNCE_SAVE_MS);
    for (const delay of [2000, 4000, 8000, 16000, 30000]) {
      await advance(delay - 1);
      const before = sent.length;
      await advance(1);
      expect(sent.length, `retry after ${delay} ms`).toBe(before + 1);
    }
    expect(store.getState().exam.isDirty).toBe(false);

    replies = [transient()];
    answer(store, "B");
    await advance(DEBOUNCE_SAVE_MS);
    const before = sent.length;
    await advance(2000);
    expect(sent.length).toBe(before + 1);
  });

  it("keeps a change made while a save was on its way for the next save", async () => {
    const store = mount();
    const release = holdNextSave();
    answer(store, "first");
    await advance(DEBOUNCE_SAVE_MS);
    answer(store, "second");
    await act(async () => release());
    expect(store.getState().exam.isDirty).toBe(true);
    expect(readUnsavedAnswers("s1")).toEqual({ q1: "second" });
    await advance(DEBOUNCE_SAVE_MS);
    expect(sent.at(-1)?.input.responses[0].answer).toBe("second");
    expect(store.getState().exam.isDirty).toBe(false);
  });

  it("after a close flush sent while a save was on its way, that save confirms only what the flush carried alike", async () => {
    // The server holds the answers of whichever of the two arrives last; the flush's answer is
    // never read. Changed A → B (hidden: the flush carries B) → back to A before the save of A
    // answers: the server may hold B, so A stays owed until a later save carries it.
    const flushed: string[] = [];
    vi.stubGlobal("fetch", async (_url: RequestInfo | URL, init?: RequestInit) => {
      flushed.push(JSON.parse(String(init?.body)).variables.input.responses[0].answer);
      return new Response("{}", { status: 200 });
    });
    const visibility = vi.spyOn(document, "visibilityState", "get");
    const release = holdNextSave();
    try {
      const store = mount();
      answer(store, "A");
      await advance(DEBOUNCE_SAVE_MS);
      answer(store, "B");
      visibility.mockReturnValue("hidden");
      act(() => void document.dispatchEvent(new Event("visibilitychange")));
      visibility.mockReturnValue("visible");
      answer(store, "A");
      await act(async () => release());
      expect(flushed).toEqual(["B"]);
      expect(store.getState().exam.isDirty).toBe(true);
      expect(readUnsavedAnswers("s1")).toEqual({ q1: "A" });
      await advance(DEBOUNCE_SAVE_MS);
      expect(sent.map((s) => s.input.responses[0].answer)).toEqual(["A", "A"]);
      expect(store.getState().exam.isDirty).toBe(false);
      expect(readUnsavedAnswers("s1")).toEqual({});
    } finally {
      visibility.mockRestore();
      vi.unstubAllGlobals();
    }
  });

  it("sends one save at a time: a server that answers an older save last still ends with the newest answers", async () => {
    // The server applies a save when it answers it; the first is held, any later one is answered at once.
    let serverAnswer: string | null = null;
    let release: () => void = () => {};
    let calls = 0;
    let onTheWire = 0;
    let mostOnTheWire = 0;
    fakeFetch.mockImplementation(async (_url, init) => {
      const variables = JSON.parse(String(init?.body)).variables;
      sent.push(variables);
      mostOnTheWire = Math.max(mostOnTheWire, ++onTheWire);
      if (++calls === 1) await new Promise<void>((resolve) => (release = resolve));
      serverAnswer = variables.input.responses[0].answer;
      onTheWire -= 1;
      return new Response(JSON.stringify({ data: { saveExamSession: { id: "s1" } } }), { status: 200 });
    });
    try {
      const store = mount();
      answer(store, "older");
      await advance(DEBOUNCE_SAVE_MS);
      answer(store, "newer");
      await advance(DEBOUNCE_SAVE_MS);
      await advance(PERIODIC_SAVE_MS);
      await act(async () => release());
      await advance(0);
      expect(serverAnswer).toBe("newer");
      expect(mostOnTheWire).toBe(1);
      expect(sent.map((s) => s.input.responses[0].answer)).toEqual(["older", "newer"]);
      expect(store.getState().exam.isDirty).toBe(false);
      expect(readUnsavedAnswers("s1")).toEqual({});
    } finally {
      fakeFetch.mockReset();
      fakeFetch.mockImplementation(defaultFetch);
    }
  });

  it("shows a permanent refusal, schedules no early retry and keeps the answers", async () => {
    const store = mount();
    replies = [permanent("CONFLICT")];
    answer(store, "A");
    await advance(DEBOUNCE_SAVE_MS);
    expect(store.getState().notification).toMatchObject({ result: "error", message: "Session already submitted" });
    await advance(10000);
    expect(sent).toHaveLength(1);
    expect(store.getState().exam.isDirty).toBe(true);
    expect(readUnsavedAnswers("s1")).toEqual({ q1: "A" });
    expect(JSON.parse(localStorage.getItem("responses") ?? "[]")[0][0][0].answer).toBe("A");
  });

  it("answers the host's question before closing: at once when clean, after the save when not", async () => {
    const store = mount();
    await expect(window.__CBT_BEFORE_CLOSE__?.()).resolves.toBe("clean");
    expect(sent).toHaveLength(0);
    answer(store, "last words");
    let outcome: Promise<string> | undefined;
    await act(async () => {
      outcome = window.__CBT_BEFORE_CLOSE__?.();
    });
    await expect(outcome).resolves.toBe("saved");
    expect(sent.at(-1)?.input.responses[0].answer).toBe("last words");
    expect(store.getState().exam.isDirty).toBe(false);
  });
});
