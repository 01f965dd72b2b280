import { describe, expect, it, vi } from "vitest";
import { answersSaved, handedIn, resetExam, setExam, setResponse, setResponses, setTimeLeft } from "./ExamStore";
import { resetStatus, setStatus } from "./PortalStore";
import { createAppStore, flushPendingStorageWrites } from "./Store";
import { logout, setStudent } from "./StudentStore";

function freshStorage(entries: Record<string, string> = {}): Storage {
  localStorage.clear();
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  return localStorage;
}

const entry = (id: string, answer: string | null = null) => ({ subjectId: "p", sectionId: "c", id, answer });
const paper = [{ id: "p", sections: [{ id: "c", questions: [{ id: "q1", question: "<p>1</p>", questionType: "MCQ", options: ["A", "B"] }] }] }];

describe("start-up from local storage", () => {
  it("gives every slot its fallback when nothing is stored", () => {
    const state = createAppStore(freshStorage()).getState();
    expect(state.exam).toMatchObject({ exam: {}, questions: [], responses: [], time: 0, result: {} });
    expect(state.exam).toMatchObject({ paused: false, isDirty: false, lastSyncedAt: null });
    expect(state.student.student).toEqual({});
  });

  const slotOf = (state: ReturnType<ReturnType<typeof createAppStore>["getState"]>, key: string): unknown =>
    key === "student" ? state.student.student : state.exam[key as "exam"];
  const fallbackOf: Record<string, unknown> = { exam: {}, questions: [], responses: [], time: 0, result: {}, student: {} };

  // Each row: a stored value that must not reach the screens. Unparsable text, a value of another
  // slot's kind, and a record whose fields a screen reads have the wrong type (written by an older
  // build, damaged, or by another page of the same origin).
  it.each([
    ["exam", "{not json"],
    ["exam", "[1,2]"],
    ["exam", JSON.stringify({ name: 42 })],
    ["exam", JSON.stringify({ name: "Physics", sessionId: 7 })],
    ["exam", JSON.stringify({ name: "Physics", questionIds: "sp1" })],
    ["exam", JSON.stringify({ name: "Physics", questionIds: ["sp1", 2] })],
    ["exam", JSON.stringify({ name: "Physics", lastTarget: { subject: 0, section: "a", question: 0 } })],
    ["exam", JSON.stringify({ name: "Physics", time: "600" })],
    ["exam", JSON.stringify({ name: "Physics", cass: "cass-1" })],
    ["questions", "[1,"],
    ["questions", JSON.stringify({ 0: paper[0] })],
    ["questions", JSON.stringify([{ id: "p", sections: null }])],
    ["questions", JSON.stringify([{ id: "p", sections: [{ id: "c" }] }])],
    ["questions", JSON.stringify([{ id: "p", sections: [{ id: "c", questions: [{ id: "q1", question: "x" }] }] }])],
    ["questions", JSON.stringify([{ ...paper[0], sections: [{ id: "c", questions: [{ ...paper[0].sections[0].questions[0], options: "A" }] }] }])],
    ["responses", "undefined"],
    ["responses", "42"],
    ["responses", JSON.stringify([[{ id: "q1", answer: "A" }]])],
    ["responses", JSON.stringify([[[{ id: "q1", answer: "A" }]]])],
    ["responses", JSON.stringify([[[{ ...entry("q1"), answer: 3 }]]])],
    ["responses", JSON.stringify([[[entry("q1"), null]]])],
    ["time", "NaN"],
    ["time", '"600"'],
    ["result", "[]"],
    ["result", "null"],
    ["result", JSON.stringify({ grades: 5 })],
    ["result", JSON.stringify({ grades: [{ id: "g" }, "x"] })],
    ["result", JSON.stringify({ grades: [], review: {} })],
    ["student", ""],
    ["student", "[]"],
    ["student", JSON.stringify({ id: 5 })],
    ["student", JSON.stringify({ firstName: ["Ada"] })],
    ["student", JSON.stringify({ school: "sch-1" })],
    ["student", JSON.stringify({ class: { class: { class: "1" } } })],
    ["student", JSON.stringify({ school: { educationSystem: { classes: [1, 2] } } })],
  ])("removes an unusable %s (%s) and falls back", (key, stored) => {
    const storage = freshStorage({ [key]: stored, token: "t" });
    const state = createAppStore(storage).getState();
    expect(slotOf(state, key)).toEqual(fallbackOf[key]);
    expect(storage.getItem(key)).toBeNull();
    expect(storage.getItem("token")).toBe("t");
  });

  it("restores stored slots, keeping fields the records do not name", () => {
    const meta = { name: "Mock WAEC", sessionId: "s1", questionIds: ["p"], lastTarget: { subject: 0, section: 0, question: 0 }, extra: 1 };
    const result = { grades: { id: "g", percentage: null }, review: [], timeTaken: 60 };
    const student = { id: "st", firstName: "ada", lastName: null, school: { name: "Crane", educationSystem: { classes: ["jss1"] } } };
    const storage = freshStorage({
      exam: JSON.stringify(meta),
      time: "1200",
      questions: JSON.stringify(paper),
      responses: JSON.stringify([[[entry("q1", "A")]]]),
      result: JSON.stringify(result),
      student: JSON.stringify(student),
    });
    const state = createAppStore(storage).getState();
    expect(state.exam.exam).toEqual(meta);
    expect(state.exam.time).toBe(1200);
    expect(state.exam.questions).toEqual(paper);
    expect(state.exam.responses[0][0][0]).toEqual(entry("q1", "A"));
    expect(state.exam.result).toEqual(result);
    expect(state.student.student).toEqual(student);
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

  it("writes the whole responses copy once the typing pauses, and at the latest two seconds after the first unwritten key", () => {
    vi.useFakeTimers();
    try {
      const storage = freshStorage();
      const store = createAppStore(storage);
      store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 60 }));
      store.dispatch(setResponses([[[entry("q1", "")]]]));
      const stored = () => JSON.parse(storage.getItem("responses") ?? "[]")[0][0][0].answer;
      const type = (text: string) => store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: text }));

      // A key every 100 ms: each one is in the unsaved record at once, the copy waits for a pause...
      let text = "";
      for (let key = 0; key < 19; key++) {
        text += "a";
        type(text);
        expect(JSON.parse(storage.getItem("unsavedAnswers:s1") ?? "{}").q1).toBe(text);
        vi.advanceTimersByTime(100);
      }
      expect(stored()).toBe("");
      // ...but no longer than two seconds after the first key it carries.
      type(text + "b");
      vi.advanceTimersByTime(100);
      expect(stored()).toBe(text + "b");

      // After a pause of a quarter second the copy is written.
      type("paused");
      vi.advanceTimersByTime(249);
      expect(stored()).toBe(text + "b");
      vi.advanceTimersByTime(1);
      expect(stored()).toBe("paused");
    } finally {
      vi.useRealTimers();
    }
  });

  it("resetExam drops the exam keys and the exam's unsaved answers only; logout clears every key", () => {
    const storage = freshStorage({ token: "t", calcExpr: "1+1", studentNotes: "n", "unsavedAnswers:other": '{"q9":"B"}' });
    const store = createAppStore(storage);
    store.dispatch(setStudent({ firstName: "Ada" }));
    store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 60 }));
    store.dispatch(setResponses([[[entry("q")]]]));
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

describe("the record of unsaved answers follows the saves the server acknowledged", () => {
  const two = () => [[[entry("q1"), entry("q2")]]];
  const type = (store: ReturnType<typeof createAppStore>, question: number, response: string) =>
    store.dispatch(setResponse({ subject: 0, section: 0, question, response }));

  // Each row: the answers typed (q1, q2) while a save that carried `carried` was on its way, then
  // whether answers are still owed and what the record keeps once the save is acknowledged.
  it.each<[string, string[], { id: string; answer: string | null }[], string, boolean, Record<string, string>]>([
    ["the save carried every answer", ["A", "B"], [{ id: "q1", answer: "A" }, { id: "q2", answer: "B" }], "s1", false, {}],
    ["q2 changed after the save was built", ["A", "B"], [{ id: "q1", answer: "A" }, { id: "q2", answer: null }], "s1", true, { q2: "B" }],
    ["q2 is missing from the save", ["A", "B"], [{ id: "q1", answer: "A" }], "s1", true, { q2: "B" }],
    ["an acknowledgement for another session changes nothing", ["A", "B"], [{ id: "q1", answer: "A" }, { id: "q2", answer: "B" }], "s0", true, { q1: "A", q2: "B" }],
  ])("%s", (_name, typed, carried, sessionId, owed, kept) => {
    const storage = freshStorage();
    const store = createAppStore(storage);
    store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 60 }));
    store.dispatch(setResponses(two()));
    typed.forEach((answer, question) => type(store, question, answer));
    store.dispatch(answersSaved({ sessionId, carried, at: 1234 }));
    expect(store.getState().exam).toMatchObject({ isDirty: owed, lastSyncedAt: 1234 });
    expect(JSON.parse(storage.getItem("unsavedAnswers:s1") ?? "{}")).toEqual(kept);
  });

  it("a hand-in stores the result and drops the session's record; a restart then owes nothing", () => {
    const storage = freshStorage({ "unsavedAnswers:other": '{"q9":"B"}' });
    const store = createAppStore(storage);
    store.dispatch(setExam({ name: "Physics", sessionId: "s1", time: 60 }));
    store.dispatch(setResponses(two()));
    type(store, 0, "A");
    store.dispatch(handedIn({ sessionId: "s1", result: { grades: [] } }));
    expect(storage.getItem("unsavedAnswers:s1")).toBeNull();
    expect(storage.getItem("unsavedAnswers:other")).toBe('{"q9":"B"}');
    expect(JSON.parse(storage.getItem("result") ?? "null")).toEqual({ grades: [] });
    expect(createAppStore(storage).getState().exam.result).toEqual({ grades: [] });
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
