import { describe, expect, it } from "vitest";
import type { QuestionPaper, Responses } from "../records/examRecords";
import { setExam, setExamQuestions, setResponse, setResponses, setResult, setTimeLeft } from "./ExamStore";
import {
  beginPractice,
  buildPracticeExamMeta,
  buildPracticeQuestions,
  buildPracticeResponses,
  leavePractice,
  PRACTICE_BACKUP_KEY,
  PRACTICE_DURATION_SECS,
  restorePracticeBackup,
  scorePractice,
  seedPracticeExam,
  settleAfterPractice,
} from "./practiceExam";
import { createAppStore, flushPendingStorageWrites, type AppStore } from "./Store";
import { unsavedAnswersKey } from "./unsavedAnswers";

const KEYS = ["practice-q1", "practice-q2", "practice-q3"].map((id) => {
  const q = buildPracticeQuestions()[0].sections[0].questions.find((x) => x.id === id)!;
  return { id, key: q.answer!, wrong: q.options!.find((o) => o !== q.answer)! };
});

/** The tutorial's responses with `answers[i]` stored for question i (undefined leaves it null). */
function tutorialAnswers(answers: (string | null | undefined)[]): Responses {
  const responses = buildPracticeResponses(buildPracticeQuestions());
  answers.forEach((answer, i) => {
    if (answer !== undefined) responses[0][0][i] = { ...responses[0][0][i], answer };
  });
  return responses;
}

describe("scorePractice over the tutorial's key", () => {
  const [k1, k2, k3] = KEYS.map((k) => k.key);
  const [w1, , w3] = KEYS.map((k) => k.wrong);
  it.each([
    ["all three keys", [k1, k2, k3], 100, 3],
    ["two keys, one wrong", [k1, k2, w3], 67, 3],
    ["one key, two unanswered", [undefined, k2, undefined], 33, 1],
    ["none answered", [], 0, 0],
    ["all wrong", [w1, KEYS[1].wrong, w3], 0, 3],
    // Chosen then cleared: nothing earned, but it was attempted.
    ["a cleared answer", ["", k2, undefined], 33, 2],
    // The key must match exactly: HTML or spacing around it is another answer.
    ["near misses", [` ${k1}`, `<p>${k2}</p>`, k3.toUpperCase()], 0, 3],
  ])("%s", (_name, answers, percentage, attempts) => {
    const result = scorePractice(tutorialAnswers(answers));
    expect(result).toEqual({
      grades: [
        { id: "practice-result", subject: { name: "practice" }, percentage, totalPoints: 3, totalQuestions: 3, attempts },
      ],
      timeTaken: PRACTICE_DURATION_SECS,
    });
  });

  it("reads answers by question id, not by position", () => {
    const responses = tutorialAnswers([k1, k2, k3]);
    responses[0][0].reverse();
    expect(scorePractice(responses).grades[0].percentage).toBe(100);
  });
});

describe("the tutorial's records", () => {
  it("gives one empty response per question of any paper, shaped like it", () => {
    const paper: QuestionPaper = [
      { id: "p1", sections: [{ id: "s1", questions: [{ id: "a", question: "", questionType: "MCQ" }] }, { id: "s2", questions: [] }] },
      { id: "p2", sections: [{ id: "s3", questions: [{ id: "b", question: "", questionType: "ESSAY" }] }] },
    ];
    expect(buildPracticeResponses(paper)).toEqual([
      [[{ subjectId: "p1", sectionId: "s1", id: "a", answer: null }], []],
      [[{ subjectId: "p2", sectionId: "s3", id: "b", answer: null }]],
    ]);
  });

  it("seeds a paper whose meta has no session and no paper id and a 15-minute clock", () => {
    const store = createAppStore(memoryStorage());
    seedPracticeExam(store);
    const { exam } = store.getState();
    expect(exam.exam).toMatchObject({ practiceMode: true, sessionId: null, examTypeId: null, name: "Practice Exam", type: "Tutorial" });
    expect(exam.exam.practiceKind).toBeUndefined();
    expect(exam.time).toBe(900);
    expect(exam.responses.flat(2).map((r) => [r.id, r.answer])).toEqual(KEYS.map((k) => [k.id, null]));
  });
});

// ---------------------------------------------------------------- backup and restore

/** A local storage of the web view's kind, with its quota counted in UTF-16 code units. */
function memoryStorage(quota = Infinity): Storage {
  const map = new Map<string, string>();
  const used = () => [...map].reduce((n, [k, v]) => n + k.length + v.length, 0);
  return {
    get length() {
      return map.size;
    },
    key: (i: number) => [...map.keys()][i] ?? null,
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => {
      const value = String(v);
      if (used() - (map.get(k)?.length ?? 0) - (map.has(k) ? k.length : 0) + k.length + value.length > quota) {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      }
      map.set(k, value);
    },
    removeItem: (k: string) => void map.delete(k),
    clear: () => map.clear(),
  };
}

const REAL_PAPER: QuestionPaper = [
  {
    id: "paper-maths",
    subject: { id: "subject-maths", name: "Mathematics" },
    sections: [
      {
        id: "sec-1",
        questions: [
          { id: "q-1", question: "2 + 2?", options: ["3", "4"], questionType: "MCQ" },
          { id: "q-2", question: "Explain.", questionType: "ESSAY" },
        ],
      },
    ],
  },
];
const REAL_META = { name: "First term", type: "Paper 1", examTypeId: "paper-1", sessionId: "session-7", time: 3000, initialTime: 3000 };
const EARLIER_RESULT = { grades: [{ id: "g-old", percentage: 50 }], review: [] };

/** A signed-in student's computer with a real exam in progress: 1200 s left, one answer typed but not saved yet. */
function withRealExam(storage: Storage = memoryStorage()): { store: AppStore; storage: Storage } {
  const store = createAppStore(storage);
  store.dispatch(setExam(REAL_META));
  store.dispatch(setExamQuestions(REAL_PAPER));
  store.dispatch(
    setResponses([[[
      { subjectId: "paper-maths", sectionId: "sec-1", id: "q-1", answer: null },
      { subjectId: "paper-maths", sectionId: "sec-1", id: "q-2", answer: null },
    ]]]),
  );
  store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: "4" }));
  store.dispatch(setTimeLeft(1200));
  store.dispatch(setResult(EARLIER_RESULT));
  flushPendingStorageWrites();
  return { store, storage };
}

const realSection = (store: AppStore) => {
  const { exam, questions, responses, time, result } = store.getState().exam;
  return { exam, questions, responses, time, result };
};
const storedSection = (storage: Storage) =>
  Object.fromEntries(["exam", "questions", "responses", "time", "result"].map((k) => [k, JSON.parse(storage.getItem(k) ?? "null")]));

const GENERATED_META = { name: "Maths practice", type: "Practice", practiceMode: true, practiceKind: "generated", subjectId: "subject-maths", time: 120, initialTime: 120 };
const GENERATED_PAPER: QuestionPaper = [
  { id: "practice-x", sections: [{ id: "practice-x-s1", questions: [{ id: "bank-1", question: "1 + 1?", options: ["2", "3"], questionType: "MCQ" }] }] },
];

type Road = (ctx: { store: AppStore; storage: Storage }) => AppStore;

/** Practice in progress: an answer chosen and time spent, as on the exam screen. */
function practise(store: AppStore): void {
  store.dispatch(setResponse({ subject: 0, section: 0, question: 0, response: KEYS[0].key }));
  store.dispatch(setTimeLeft(400));
  store.dispatch(setResult(scorePractice(store.getState().exam.responses as Responses)));
  flushPendingStorageWrites();
}

const exit: Road = ({ store, storage }) => {
  leavePractice(store, storage);
  return store;
};

// Every way practice can be left; each must find the real exam as it was, in the store and on disk.
const roads: [string, Road][] = [
  ["the practice result's Exit", exit],
  [
    "another tutorial from the result, then Exit",
    ({ store, storage }) => {
      seedPracticeExam(store);
      practise(store);
      return exit({ store, storage });
    },
  ],
  [
    "a generated practice after the tutorial, then Exit",
    ({ store, storage }) => {
      expect(beginPractice(store, GENERATED_META, GENERATED_PAPER, storage)).toBe(true);
      practise(store);
      return exit({ store, storage });
    },
  ],
  [
    "a reload in the middle of practice, then Exit",
    ({ storage }) => {
      const reloaded = createAppStore(storage);
      expect(reloaded.getState().exam.exam.practiceMode).toBe(true);
      return exit({ store: reloaded, storage });
    },
  ],
  [
    "a restart in the middle of practice, signed in again to the dashboard",
    ({ storage }) => {
      const restarted = createAppStore(storage);
      settleAfterPractice(restarted, storage);
      return restarted;
    },
  ],
  [
    "back to the dashboard from practice setup after a tutorial",
    ({ store, storage }) => {
      settleAfterPractice(store, storage);
      // A second visit of the dashboard changes nothing.
      settleAfterPractice(store, storage);
      return store;
    },
  ],
];

describe("a real exam in progress survives practice", () => {
  it.each(roads)("%s", (_name, road) => {
    const { store, storage } = withRealExam();
    const before = realSection(store);
    const beforeOnDisk = storedSection(storage);
    const unsaved = storage.getItem(unsavedAnswersKey("session-7"));
    expect(unsaved).not.toBeNull();

    expect(beginPractice(store, buildPracticeExamMeta(), buildPracticeQuestions(), storage)).toBe(true);
    expect(JSON.parse(storage.getItem(PRACTICE_BACKUP_KEY)!)).toMatchObject({ ...before, isDirty: true });
    // Nothing of the real exam is left under the exam keys to mix with practice answers.
    expect(storedSection(storage).questions).toEqual(buildPracticeQuestions());
    practise(store);

    const after = road({ store, storage });
    expect(realSection(after)).toEqual(before);
    expect(storedSection(storage)).toEqual(beforeOnDisk);
    expect(storage.getItem(PRACTICE_BACKUP_KEY)).toBeNull();
    // The answer no save has carried yet is still owed to the server.
    expect(storage.getItem(unsavedAnswersKey("session-7"))).toBe(unsaved);
    expect(after.getState().exam.paused).toBe(false);
  });

  it("signing out after practice leaves nothing of practice behind", async () => {
    const { logoutSequence } = await import("../components/login/logout");
    const { store, storage } = withRealExam();
    beginPractice(store, buildPracticeExamMeta(), buildPracticeQuestions(), storage);
    practise(store);
    // Sign-out is offered on the dashboard only, which has put the real exam back first.
    settleAfterPractice(store, storage);
    expect(store.getState().exam.exam).toEqual(REAL_META);
    const client = { clearStore: () => Promise.resolve([]) } as unknown as Parameters<typeof logoutSequence>[2];
    await logoutSequence(() => {}, store.dispatch, client);
    expect(store.getState().exam.exam).toEqual({});
  });
});

describe("practice with no real exam, or none worth keeping", () => {
  it.each([
    ["no exam at all", () => {}],
    // A paper chosen on the dashboard but not begun has no session yet: nothing to resume.
    ["a meta without a session", (store: AppStore) => store.dispatch(setExam({ name: "First term", examTypeId: "paper-1" }))],
  ])("%s: no backup is written and Exit empties the exam section", (_name, arrange) => {
    const storage = memoryStorage();
    const store = createAppStore(storage);
    arrange(store);
    beginPractice(store, buildPracticeExamMeta(), buildPracticeQuestions(), storage);
    expect(storage.getItem(PRACTICE_BACKUP_KEY)).toBeNull();
    practise(store);
    leavePractice(store, storage);
    expect(realSection(store)).toEqual({ exam: {}, questions: [], responses: [], time: 0, result: {} });
    for (const key of ["exam", "questions", "responses", "time", "result"]) expect(storage.getItem(key)).toBeNull();
  });

  it("the dashboard leaves a real exam in hand alone, with or without an old backup", () => {
    const { store, storage } = withRealExam();
    storage.setItem(PRACTICE_BACKUP_KEY, JSON.stringify({ ...store.getState().exam, exam: { ...REAL_META, name: "Older" } }));
    const before = realSection(store);
    settleAfterPractice(store, storage);
    expect(realSection(store)).toEqual(before);
  });
});

describe("a full local storage", () => {
  it("refuses to start practice rather than lose the real exam, and changes nothing", () => {
    // Room for the real exam once, not for a second copy of it.
    const probe = withRealExam();
    const used = [...Array(probe.storage.length).keys()].reduce((n, i) => {
      const k = probe.storage.key(i)!;
      return n + k.length + probe.storage.getItem(k)!.length;
    }, 0);
    const { store, storage } = withRealExam(memoryStorage(used + 200));
    const before = realSection(store);
    const onDisk = storedSection(storage);

    expect(beginPractice(store, buildPracticeExamMeta(), buildPracticeQuestions(), storage)).toBe(false);
    expect(realSection(store)).toEqual(before);
    expect(storedSection(storage)).toEqual(onDisk);
    expect(storage.getItem(PRACTICE_BACKUP_KEY)).toBeNull();
  });

  it("starts practice when the copy fits, and still gives the real exam back", () => {
    // Room for the exam, its copy and the tutorial, and for little else.
    const probe = withRealExam();
    const used = [...Array(probe.storage.length).keys()].reduce((n, i) => {
      const k = probe.storage.key(i)!;
      return n + k.length + probe.storage.getItem(k)!.length;
    }, 0);
    const tutorial = JSON.stringify([buildPracticeQuestions(), buildPracticeExamMeta(), buildPracticeResponses(buildPracticeQuestions())]);
    const { store, storage } = withRealExam(memoryStorage(used * 2 + tutorial.length + 400));
    const before = realSection(store);
    expect(beginPractice(store, buildPracticeExamMeta(), buildPracticeQuestions(), storage)).toBe(true);
    expect(storedSection(storage).questions).toEqual(buildPracticeQuestions());
    leavePractice(store, storage);
    expect(realSection(store)).toEqual(before);
  });
});

describe("restorePracticeBackup", () => {
  const good = { exam: REAL_META, questions: REAL_PAPER, responses: [], time: 5, result: {}, paused: true, isDirty: true, lastSyncedAt: 9 };
  it.each([
    ["not an object", "backup"],
    ["a list", [good]],
    ["no exam", { ...good, exam: undefined }],
    ["a practice meta", { ...good, exam: { ...REAL_META, practiceMode: true } }],
    ["a meta without a session", { ...good, exam: { name: "x" } }],
    ["questions not a list", { ...good, questions: {} }],
    ["responses not a list", { ...good, responses: "[]" }],
    ["a paper without its sections", { ...good, questions: [{ id: "p" }] }],
    ["responses entries without their ids", { ...good, responses: [[[{ answer: "A" }]]] }],
  ])("refuses %s", (_name, value) => {
    expect(restorePracticeBackup(value)).toBeNull();
  });

  it("fills what is missing with the store's fallbacks", () => {
    expect(restorePracticeBackup({ exam: REAL_META, questions: [], responses: [] })).toEqual({
      exam: REAL_META, questions: [], responses: [], time: null, result: {}, paused: false, isDirty: false, lastSyncedAt: null,
    });
  });

  it("an unreadable backup is removed and Exit then empties the section", () => {
    const storage = memoryStorage();
    const store = createAppStore(storage);
    seedPracticeExam(store);
    storage.setItem(PRACTICE_BACKUP_KEY, "{broken");
    expect(leavePractice(store, storage)).toBe(false);
    expect(storage.getItem(PRACTICE_BACKUP_KEY)).toBeNull();
    expect(store.getState().exam.exam).toEqual({});
  });
});
