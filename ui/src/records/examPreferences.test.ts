import { describe, expect, it } from "vitest";
import {
  initialPreferencesState,
  preferencesAnswered,
  preferencesChanged,
  preferencesReducer,
  preferencesRefused,
  preferencesSaved,
  preferencesStarted,
  shownPreferences,
} from "../store/PreferencesStore";
import { logout } from "../store/StudentStore";
import { DEFAULT_EXAM_PREFERENCES, preferencesFromServer, startingPreferences } from "./examPreferences";

describe("starting value", () => {
  it.each([
    ["defaults for a new student", false, null, DEFAULT_EXAM_PREFERENCES],
    ["skipTutorial follows a guide already seen", true, null, { ...DEFAULT_EXAM_PREFERENCES, skipTutorial: true }],
    ["only a true flag counts", "yes", null, DEFAULT_EXAM_PREFERENCES],
    [
      "the local copy wins over both",
      true,
      '{"autoAdvance":false,"skipTutorial":false}',
      { autoAdvance: false, askAboutAutoAdvance: true, skipTutorial: false },
    ],
    ["unreadable copy ignored", false, "{autoAdvance", DEFAULT_EXAM_PREFERENCES],
    ["copy of the wrong shape ignored", false, "[false]", DEFAULT_EXAM_PREFERENCES],
    ["fields that are not booleans ignored", false, '{"autoAdvance":"no","askAboutAutoAdvance":0}', DEFAULT_EXAM_PREFERENCES],
  ] as const)("%s", (_name, seen, stored, expected) => expect(startingPreferences(seen, stored)).toEqual(expected));
});

describe("server answers", () => {
  it.each([
    ["a whole answer", { autoAdvance: false, askAboutAutoAdvance: true, skipTutorial: true }, { autoAdvance: false, askAboutAutoAdvance: true, skipTutorial: true }],
    ["null autoAdvance says nothing", { autoAdvance: null, askAboutAutoAdvance: false }, null],
    ["no answer", undefined, null],
    ["skipTutorial missing reads as off", { autoAdvance: true, askAboutAutoAdvance: true }, { autoAdvance: true, askAboutAutoAdvance: true, skipTutorial: false }],
  ] as const)("%s", (_name, answer, expected) => expect(preferencesFromServer(answer)).toEqual(expected));
});

describe("changes not yet taken by the server", () => {
  const started = preferencesReducer(
    initialPreferencesState,
    preferencesStarted({ studentId: "s1", preferences: { ...DEFAULT_EXAM_PREFERENCES }, unsent: {} }),
  );
  const server = { autoAdvance: true, askAboutAutoAdvance: true, skipTutorial: false };

  it("stay shown over the server's answer until it takes them", () => {
    const offline = preferencesReducer(started, preferencesChanged({ autoAdvance: false }));
    expect(shownPreferences(offline).autoAdvance).toBe(false);
    // The server, asked again, still holds the old value: the change is owed, not lost.
    const read = preferencesReducer(offline, preferencesAnswered(server));
    expect(shownPreferences(read).autoAdvance).toBe(false);
    expect(read.unsent).toEqual({ autoAdvance: false });
    const saved = preferencesReducer(read, preferencesSaved({ sent: { autoAdvance: false }, answer: { ...server, autoAdvance: false } }));
    expect(saved.unsent).toEqual({});
    expect(shownPreferences(saved).autoAdvance).toBe(false);
  });

  it("a change made while one is on its way stays owed", () => {
    const first = preferencesReducer(started, preferencesChanged({ autoAdvance: false }));
    const second = preferencesReducer(first, preferencesChanged({ autoAdvance: true, askAboutAutoAdvance: false }));
    const saved = preferencesReducer(second, preferencesSaved({ sent: { autoAdvance: false }, answer: { ...server, autoAdvance: false } }));
    expect(saved.unsent).toEqual({ autoAdvance: true, askAboutAutoAdvance: false });
    expect(shownPreferences(saved)).toEqual({ autoAdvance: true, askAboutAutoAdvance: false, skipTutorial: false });
  });

  it("a refused change is not sent again but stays shown", () => {
    const changed = preferencesReducer(started, preferencesChanged({ skipTutorial: true }));
    const refused = preferencesReducer(changed, preferencesRefused({ skipTutorial: true }));
    expect(refused.unsent).toEqual({});
    expect(shownPreferences(refused).skipTutorial).toBe(true);
  });

  it("sign-out forgets the student's preferences", () => {
    const changed = preferencesReducer(started, preferencesChanged({ autoAdvance: false }));
    expect(preferencesReducer(changed, logout())).toEqual(initialPreferencesState);
  });
});
