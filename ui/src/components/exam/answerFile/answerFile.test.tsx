import { act, fireEvent, render, screen } from "@testing-library/react";
import { Provider } from "react-redux";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setExam, setResponses } from "../../../store/ExamStore";
import { setStudent } from "../../../store/StudentStore";
import { createAppStore, type AppStore } from "../../../store/Store";
import type { HostBridge } from "../../hooks/hostBridge";
import { AnswerFileOffer } from "./AnswerFileOffer";
import { answerFileName, answerFileOffered, buildAnswerFileText, parseAnswerFileSaved } from "./answerFile";
import { useAnswerFileOffer } from "./useAnswerFileOffer";

const META = { name: "First term", sessionId: "s1", examTypeId: "type-paper-1", type: "Paper 1", initialTime: 900, time: 600 };
const STUDENT = { id: "stu-1", studentId: "CRA/2026/001", firstName: "Ada", lastName: "Okafor" };
const RESPONSES = [
  [
    [
      { subjectId: "p", sectionId: "c", id: "q1", answer: "B" },
      { subjectId: "p", sectionId: "c", id: "q2", answer: "<p>Essay</p>" },
      { subjectId: "p", sectionId: "c", id: "q3", answer: null },
    ],
  ],
];

describe("answer file contents", () => {
  it("holds the session, paper, student, every response and the times", () => {
    const text = buildAnswerFileText({
      meta: META,
      student: STUDENT,
      responses: RESPONSES,
      timeLeft: 600,
      lastSyncedAt: Date.UTC(2026, 11, 14, 9, 0),
      now: new Date(Date.UTC(2026, 11, 14, 9, 5)),
    });
    expect(JSON.parse(text!)).toEqual({
      format: "tav-cbt-answers",
      version: 1,
      sessionId: "s1",
      examTypeId: "type-paper-1",
      examId: null,
      exam: "First term",
      paper: "Paper 1",
      student: { id: "stu-1", studentId: "CRA/2026/001", firstName: "Ada", lastName: "Okafor" },
      responses: RESPONSES[0][0],
      timeUsedSecs: 300,
      timeTaken: 300,
      timeLeftSecs: 600,
      lastSavedAt: "2026-12-14T09:00:00.000Z",
      writtenAt: "2026-12-14T09:05:00.000Z",
    });
  });

  it.each([
    ["no session (practice)", { ...META, sessionId: null }, STUDENT, RESPONSES],
    ["no paper", { ...META, examTypeId: null }, STUDENT, RESPONSES],
    ["no student", META, {}, RESPONSES],
    ["no responses", META, STUDENT, []],
  ])("is not made with %s", (_name, meta, student, responses) =>
    expect(buildAnswerFileText({ meta, student, responses, timeLeft: 1, lastSyncedAt: null, now: new Date(0) })).toBeNull(),
  );

  it.each([
    [STUDENT, META, "answers_CRA-2026-001_Paper-1.cbtanswers"],
    [{ firstName: "Zoë", lastName: "O'Neil" }, META, "answers_Zoe-O-Neil_Paper-1.cbtanswers"],
    [{ studentId: "../../etc" }, { type: "P/2" }, "answers_etc_P-2.cbtanswers"],
    [{}, {}, "answers.cbtanswers"],
  ])("names the file for %o on %o: %s", (student, meta, name) => {
    expect(answerFileName(student, meta)).toBe(name);
    expect(name).toMatch(/^[A-Za-z0-9_-][A-Za-z0-9._-]*\.cbtanswers$/);
  });

  it.each([
    [{ handInFailedForGood: false, serverAwayLong: false }, false],
    [{ handInFailedForGood: true, serverAwayLong: false }, true],
    [{ handInFailedForGood: false, serverAwayLong: true }, true],
  ])("offers %o: %s", (state, offered) => expect(answerFileOffered(state)).toBe(offered));

  it.each([
    [{ saved: true, path: "/media/usb/a.cbtanswers" }, { saved: true, path: "/media/usb/a.cbtanswers" }],
    [{ saved: false }, { saved: false }],
  ])("reads the host's answer %o", (answer, parsed) => expect(parseAnswerFileSaved(answer)).toEqual(parsed));

  it.each([[null], [{ saved: true }], [{ saved: true, path: "" }], ["saved"]])("refuses the host's answer %o", (answer) =>
    expect(() => parseAnswerFileSaved(answer)).toThrow(),
  );
});

function fakeBridge(available: boolean, saveAnswer: () => Promise<unknown>) {
  const invoke = vi.fn((operation: string) => {
    if (operation === "plugin:answers|can_save") return Promise.resolve({ available });
    if (operation === "plugin:answers|save_to_file") return saveAnswer();
    return Promise.reject(`operation ${operation} is not granted`);
  });
  const bridge: HostBridge = { invoke, Channel: class {} as HostBridge["Channel"] };
  return { bridge, invoke };
}

function Screen({ failed, bridge, sessionId }: { failed: boolean; bridge: HostBridge | null; sessionId: string | null }) {
  const offer = useAnswerFileOffer({ sessionId, handInFailedForGood: failed, bridge });
  return <AnswerFileOffer offer={offer} />;
}

function mount(props: { failed: boolean; bridge: HostBridge | null; sessionId?: string | null }): { store: AppStore; rerender: (failed: boolean) => void } {
  const store = createAppStore(localStorage);
  store.dispatch(setStudent(STUDENT));
  store.dispatch(setExam(META));
  store.dispatch(setResponses(RESPONSES));
  const ui = (failed: boolean) => (
    <Provider store={store}>
      <Screen failed={failed} bridge={props.bridge} sessionId={props.sessionId === undefined ? "s1" : props.sessionId} />
    </Provider>
  );
  const view = render(ui(props.failed));
  return { store, rerender: (failed) => view.rerender(ui(failed)) };
}

const settle = () => act(async () => void (await new Promise((r) => setTimeout(r, 0))));
const offerButton = () => screen.queryByRole("button", { name: "Save my answers to a file" });

beforeEach(() => {
  localStorage.clear();
  // The connectivity probe finds the server reachable: only a failed hand-in brings the offer here.
  vi.stubGlobal("fetch", vi.fn(async () => new Response(null, { status: 204 })));
});
afterEach(() => vi.unstubAllGlobals());

describe("the offer on the exam screen", () => {
  it("appears once the hand-in failed for good, and hands the host the answers to seal", async () => {
    const { bridge, invoke } = fakeBridge(true, () => Promise.resolve({ saved: true, path: "/media/usb/answers.cbtanswers" }));
    const { store, rerender } = mount({ failed: false, bridge });
    await settle();
    expect(offerButton()).toBeNull();

    rerender(true);
    await settle();
    fireEvent.click(offerButton()!);
    await settle();
    const [, args] = invoke.mock.calls.find(([name]) => name === "plugin:answers|save_to_file") as unknown as [string, { contents: string; fileName: string }];
    expect(args.fileName).toBe("answers_CRA-2026-001_Paper-1.cbtanswers");
    const file = JSON.parse(args.contents);
    expect([file.sessionId, file.examTypeId, file.student.id]).toEqual(["s1", "type-paper-1", "stu-1"]);
    expect(file.responses.map((r: { answer: string | null }) => r.answer)).toEqual(["B", "<p>Essay</p>", null]);
    expect(screen.getByText("Saved in /media/usb/answers.cbtanswers")).toBeTruthy();
    expect(store.getState().notification).toMatchObject({
      message: "Your answers are saved in /media/usb/answers.cbtanswers. Give this file to your invigilator.",
    });
  });

  it("says nothing when the student cancels the folder, and tells a failed write", async () => {
    let answer: () => Promise<unknown> = () => Promise.resolve({ saved: false });
    const { bridge } = fakeBridge(true, () => answer());
    const { store } = mount({ failed: true, bridge });
    await settle();
    const before = store.getState().notification;
    fireEvent.click(offerButton()!);
    await settle();
    expect(store.getState().notification).toBe(before);
    expect(offerButton()).toHaveProperty("disabled", false);

    answer = () => Promise.reject("the file could not be created in the chosen folder: Read-only file system");
    fireEvent.click(offerButton()!);
    await settle();
    expect(store.getState().notification).toMatchObject({
      message: "Your answers could not be saved to a file: the file could not be created in the chosen folder: Read-only file system",
    });
  });

  it.each([
    ["a build without the school's key", fakeBridge(false, () => Promise.resolve(null)).bridge, "s1"],
    ["a plain browser (no host)", null, "s1"],
    ["a practice attempt (no session)", fakeBridge(true, () => Promise.resolve(null)).bridge, null],
  ])("is absent in %s", async (_name, bridge, sessionId) => {
    mount({ failed: true, bridge, sessionId });
    await settle();
    expect(offerButton()).toBeNull();
  });
});
