import { describe, expect, it } from "vitest";
import type { ExamMeta } from "./examRecords";
import { effectiveSettings, type EffectiveSettings } from "./settings";

const allOn: EffectiveSettings = {
  allowBackNavigation: true,
  showOneQuestionAtATime: true,
  autoSubmitOnTimeUp: true,
  shuffleSubjects: true,
  shuffleSections: true,
  shuffleQuestions: true,
  shuffleOptions: true,
};

describe("effectiveSettings", () => {
  describe("valid", () => {
    it.each<[string, ExamMeta, Partial<EffectiveSettings>]>([
      [
        "the paper wins over the exam in both directions",
        {
          typeSettings: {
            navigation: { allowBackNavigation: true, showOneQuestionAtATime: false },
            submission: { autoSubmitOnTimeUp: false },
            randomization: { shuffleQuestions: true, shuffleOptions: false },
          },
          settings: {
            behavior: { allowBackNavigation: false, showOneQuestionAtATime: true, shuffleQuestions: false, shuffleOptions: true },
            timing: { autoSubmitOnEnd: true },
          },
        },
        { allowBackNavigation: true, showOneQuestionAtATime: false, autoSubmitOnTimeUp: false, shuffleOptions: false },
      ],
      [
        "a null or absent paper field gives way to the exam's false",
        {
          typeSettings: { navigation: { allowBackNavigation: null }, randomization: {} },
          settings: {
            behavior: { allowBackNavigation: false, showOneQuestionAtATime: false, shuffleQuestions: false, shuffleOptions: false },
            timing: { autoSubmitOnEnd: false },
          },
        },
        {
          allowBackNavigation: false,
          showOneQuestionAtATime: false,
          autoSubmitOnTimeUp: false,
          shuffleQuestions: false,
          shuffleOptions: false,
        },
      ],
      [
        "subject papers and sections fall back to randomizePerStudent, not to the question flag",
        { settings: { behavior: { randomizePerStudent: false, shuffleQuestions: true } } },
        { shuffleSubjects: false, shuffleSections: false, shuffleQuestions: true },
      ],
      [
        "the paper's sections flag overrides randomizePerStudent for sections only",
        { typeSettings: { randomization: { shuffleSections: true } }, settings: { behavior: { randomizePerStudent: false } } },
        { shuffleSubjects: false, shuffleSections: true },
      ],
    ])("%s", (_name, meta, expected) => {
      expect(effectiveSettings(meta)).toEqual({ ...allOn, ...expected });
    });
  });

  describe("edge cases", () => {
    it.each<[string, ExamMeta]>([
      ["generated practice has neither settings nor typeSettings", { name: "Practice", practiceMode: true, practiceKind: "generated", time: 600 }],
      ["the empty meta", {}],
      ["null groups everywhere", { typeSettings: { navigation: null, randomization: null, submission: null }, settings: { behavior: null, timing: null } }],
      ["null settings objects", { typeSettings: null, settings: null }],
      ["an exam code's settings without grading or access", { settings: { timing: {}, behavior: {}, security: { preventTabSwitch: false } } }],
    ])("%s: everything is on", (_name, meta) => {
      expect(effectiveSettings(meta)).toEqual(allOn);
    });
  });
});
