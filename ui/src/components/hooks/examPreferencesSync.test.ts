import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeExamServer, refusal, unreachable, type FakeReply } from "../../../tests/helpers/fakeExamServer";
import { shownPreferences } from "../../store/PreferencesStore";
import { createAppStore } from "../../store/Store";
import { setStudent } from "../../store/StudentStore";
import { fetchExamPreferences, stopPreferenceRetries, updateExamPreferences } from "./examPreferencesSync";

const SERVER = { autoAdvance: true, askAboutAutoAdvance: true, skipTutorial: true };
const answer = (values: Record<string, boolean>): FakeReply => ({ data: { updateMyExamPreferences: { ...SERVER, ...values } } });

function signedIn() {
  localStorage.clear();
  const store = createAppStore(localStorage);
  store.dispatch(setStudent({ id: "s1", hasSeenExamGuide: true }));
  return store;
}
const localCopy = () => JSON.parse(localStorage.getItem("examPreferences:s1") ?? "null");

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  stopPreferenceRetries();
  vi.useRealTimers();
});

describe("saving a change", () => {
  it("unreachable: shown and kept at once, answers false, sent again until the server takes it", async () => {
    const server = fakeExamServer({
      UpdateMyExamPreferences: (v, call) => (call < 2 ? unreachable : answer(v.input as Record<string, boolean>)),
    });
    const store = signedIn();
    const saved = store.dispatch(updateExamPreferences({ autoAdvance: false }));
    expect(shownPreferences(store.getState().preferences).autoAdvance).toBe(false);
    expect(localCopy()).toEqual({ ...SERVER, autoAdvance: false });
    expect(await saved).toBe(false);
    expect(JSON.parse(localStorage.getItem("examPreferencesUnsent:s1") ?? "null")).toEqual({ autoAdvance: false });

    await vi.advanceTimersByTimeAsync(2000 + 4000);
    expect(server.named("UpdateMyExamPreferences")).toEqual([
      { input: { autoAdvance: false } },
      { input: { autoAdvance: false } },
      { input: { autoAdvance: false } },
    ]);
    expect(store.getState().preferences.unsent).toEqual({});
    expect(localStorage.getItem("examPreferencesUnsent:s1")).toBeNull();
    expect(shownPreferences(store.getState().preferences).autoAdvance).toBe(false);
  });

  it("refused: never sent again, and the change stays shown", async () => {
    const server = fakeExamServer({ UpdateMyExamPreferences: () => refusal("FORBIDDEN", "Not for candidates") });
    const store = signedIn();
    expect(await store.dispatch(updateExamPreferences({ askAboutAutoAdvance: false }))).toBe(false);
    await vi.advanceTimersByTimeAsync(120000);
    expect(server.named("UpdateMyExamPreferences")).toHaveLength(1);
    expect(shownPreferences(store.getState().preferences).askAboutAutoAdvance).toBe(false);
  });

  it("the tutorial choice is the student's guide flag too", async () => {
    fakeExamServer({ UpdateMyExamPreferences: (v) => answer(v.input as Record<string, boolean>) });
    const store = signedIn();
    expect(await store.dispatch(updateExamPreferences({ skipTutorial: false }))).toBe(true);
    expect(store.getState().student.student.hasSeenExamGuide).toBe(false);
    expect(JSON.parse(localStorage.getItem("student") ?? "{}").hasSeenExamGuide).toBe(false);
  });
});

describe("reading", () => {
  it("the server's answer replaces the starting value; a change it has not taken goes first", async () => {
    const server = fakeExamServer({
      MyExamPreferences: () => ({ data: { myExamPreferences: { autoAdvance: false, askAboutAutoAdvance: false, skipTutorial: true } } }),
      UpdateMyExamPreferences: (v, call) => (call === 0 ? unreachable : answer(v.input as Record<string, boolean>)),
    });
    const store = signedIn();
    await store.dispatch(fetchExamPreferences());
    expect(shownPreferences(store.getState().preferences)).toEqual({ autoAdvance: false, askAboutAutoAdvance: false, skipTutorial: true });
    expect(localCopy()).toEqual({ autoAdvance: false, askAboutAutoAdvance: false, skipTutorial: true });

    expect(await store.dispatch(updateExamPreferences({ autoAdvance: true }))).toBe(false);
    // Shown again (a screen opened): the owed change is sent instead of being overwritten by a read.
    await store.dispatch(fetchExamPreferences());
    expect(server.named("MyExamPreferences")).toHaveLength(1);
    expect(server.named("UpdateMyExamPreferences")).toEqual([{ input: { autoAdvance: true } }, { input: { autoAdvance: true } }]);
    expect(shownPreferences(store.getState().preferences).autoAdvance).toBe(true);
  });

  it("starts from the local copy over the student's record before any answer", () => {
    localStorage.clear();
    localStorage.setItem("examPreferences:s1", JSON.stringify({ autoAdvance: false }));
    fakeExamServer({ MyExamPreferences: () => unreachable });
    const store = createAppStore(localStorage);
    store.dispatch(setStudent({ id: "s1", hasSeenExamGuide: true }));
    void store.dispatch(fetchExamPreferences());
    expect(shownPreferences(store.getState().preferences)).toEqual({ autoAdvance: false, askAboutAutoAdvance: true, skipTutorial: true });
    expect(store.getState().preferences.loading).toBe(true);
  });
});
