import { describe, expect, it } from "vitest";
import { resetExam, setExam, setResponse, setResponses, setTimeLeft } from "./ExamStore";
import { resetStatus, setStatus } from "./PortalStore";
import { createAppStore, flushPendingStorageWrites } from "./Store";
import { logout, setStudent } from "./StudentStore";

function freshStorage(entries: Record<string, string> = {}): Storage {
  localStorage.clear();
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  return localStorage;
}

describe("start-up from local storage", () => {
  it("gives every slot its fallback when nothing is stored", () => {
    const state = createAppStore(freshStorage()).getState();
    expect(state.exam).toMatchObject({ exam: {}, questions: [], responses: [], time: 0, result: [] });
    expect(state.exam).toMatchObject({ paused: false, isDirty: false, lastSyncedAt: null });
    expect(state.student.student).toEqual({});
  });

  it.each([
    ["exam", "{not json", "exam", {}],
    ["questions", "[1,", "questions", []],
    ["responses", "undefined", "responses", []],
    ["time", "NaN", "time", 0],
    ["student", "", "student", {}],
    // Parsable but of a shape no screen can use: treated like unreadable data.
    ["responses", "42", "responses", []],
    ["exam", "[1,2]", "exam", {}],
  ])("removes an unreadable %s (%j) and falls back", (key, stored, slot, fallback) => {
    const storage = freshStorage({ [key]: stored, token: "t" });
    const state = createAppStore(storage).getState();
    const value = slot === "student" ? state.student.student : state.exam[slot as "exam"];
    expect(value).toEqual(fallback);
    expect(storage.getItem(key)).toBeNull();
    expect(storage.getItem("token")).toBe("t");
  });

  it("restores stored slots", () => {
    const storage = freshStorage({
      exam: JSON.stringify({ name: "Mock WAEC" }),
      time: "1200",
      responses: JSON.stringify([[[{ id: "q1", answer: "A" }]]]),
      student: JSON.stringify({ firstName: "ada" }),
    });
    const state = createAppStore(storage).getState();
    expect(state.exam.exam).toEqual({ name: "Mock WAEC" });
    expect(state.exam.time).toBe(1200);
    expect(state.exam.responses[0][0][0]).toEqual({ id: "q1", answer: "A" });
    expect(state.student.student).toEqual({ firstName: "ada" });
  });
});

describe("exam actions", () => {
  it("setExam stores the meta and its time", () => {
    const storage = freshStorage();
    const store = createAppStore(storage);
    store.dispatch(setExam({ name: "Physics", time: 1800 }));
    expect(store.getState().exam.time).toBe(1800);
    expect(storage.getItem("time")).toBe("1800");
    expect(JSON.parse(storage.getItem("exam") ?? "null")).toEqual({ name: "Physics", time: 1800 });
  });

  it("setExam with a meta without time leaves time without a value, read back as 0", () => {
    const storage = freshStorage({ time: "900" });
    const store = createAppStore(storage);
    store.dispatch(setExam({ name: "Physics" }));
    expect(store.getState().exam.time).toBeNull();
    expect(createAppStore(storage).getState().exam.time).toBe(0);
  });

  it("setResponse changes only that entry's answer, stores the responses and marks them dirty", () => {
    const storage = freshStorage();
    const store = createAppStore(storage);
    const responses = [
      [
        [
          { subjectId: "s", sectionId: "a", id: "q1", answer: "" },
          { subjectId: "s", sectionId: "a", id: "q2", answer: "B" },
        ],
      ],
    ];
    store.dispatch(setResponses(responses));
    expect(store.getState().exam.isDirty).toBe(false);
    store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: "<p>x</p>" }));
    flushPendingStorageWrites();
    const state = store.getState().exam;
    expect(state.responses[0][0][0]).toEqual({ subjectId: "s", sectionId: "a", id: "q1", answer: "<p>x</p>" });
    expect(state.responses[0][0][1]).toBe(state.responses[0][0][1]);
    expect(state.responses[0][0][1]).toEqual(responses[0][0][1]);
    expect(state.isDirty).toBe(true);
    expect(JSON.parse(storage.getItem("responses") ?? "null")[0][0][0].answer).toBe("<p>x</p>");
  });

  it("keeps a typed answer whose whole-responses copy was not yet written, for the next start, over an older answer", () => {
    const storage = freshStorage();
    const store = createAppStore(storage);
    store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 60 }));
    store.dispatch(setResponses([[[{ subjectId: "p", sectionId: "c", id: "q1", answer: "the server's answer" }]]]));
    store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: "typed just now" }));
    // The page dies before the delayed copy is written: the next start still has the answer.
    expect(JSON.parse(storage.getItem("responses") ?? "[]")[0][0][0].answer).toBe("the server's answer");
    expect(createAppStore(storage).getState().exam.responses[0][0][0].answer).toBe("typed just now");
  });

  it("resetExam drops the exam keys and the exam's unsaved answers only; logout clears every key", () => {
    const storage = freshStorage({ token: "t", calcExpr: "1+1", studentNotes: "n", "unsavedAnswers:other": '{"q9":"B"}' });
    const store = createAppStore(storage);
    store.dispatch(setStudent({ firstName: "Ada" }));
    store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 60 }));
    store.dispatch(setResponses([[[{ id: "q", answer: null }]]]));
    store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: "A" }));
    store.dispatch(setTimeLeft(30));
    expect(storage.getItem("unsavedAnswers:s1")).toBe('{"q":"A"}');
    store.dispatch(resetExam());
    expect(["exam", "questions", "responses", "result", "time", "unsavedAnswers:s1"].map((k) => storage.getItem(k))).toEqual([
      null, null, null, null, null, null,
    ]);
    expect([storage.getItem("token"), storage.getItem("student"), storage.getItem("calcExpr"), storage.getItem("unsavedAnswers:other")]).toEqual([
      "t", JSON.stringify({ firstName: "Ada" }), "1+1", '{"q9":"B"}',
    ]);
    expect(store.getState().exam).toMatchObject({ exam: {}, responses: [], time: 0, isDirty: false });

    store.dispatch(logout());
    expect(storage.length).toBe(0);
    expect(store.getState().student.student).toEqual({});
  });
});

describe("status card", () => {
  it("counts every card opened and never lowers the count", () => {
    const store = createAppStore(freshStorage());
    for (let i = 0; i < 5; i++) store.dispatch(setStatus({ message: `m${i}`, type: "error" }));
    store.dispatch(resetStatus());
    expect(store.getState().status).toEqual({ notify: false, message: "", type: "", retries: 5 });
  });
});
