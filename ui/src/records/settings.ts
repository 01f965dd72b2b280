import type { ExamMeta, Flag } from "./examRecords";

/** The settings the briefing and the exam screen act on, after the paper and the exam have spoken. */
export interface EffectiveSettings {
  allowBackNavigation: boolean;
  showOneQuestionAtATime: boolean;
  autoSubmitOnTimeUp: boolean;
  shuffleSubjects: boolean;
  shuffleSections: boolean;
  shuffleQuestions: boolean;
  shuffleOptions: boolean;
}

/**
 * The first source that says true or false wins; null or absent gives way to the next. When no
 * source speaks the setting is on: only an explicit false switches it off.
 */
function firstFlag(...sources: Flag[]): boolean {
  for (const source of sources) {
    if (typeof source === "boolean") return source;
  }
  return true;
}

/**
 * The effective settings of `meta`: the paper's own `typeSettings` first, then the exam's
 * `settings`, then on. Subject papers and sections fall back to `randomizePerStudent`. A meta
 * without either (generated practice) gets every setting on.
 */
export function effectiveSettings(meta: ExamMeta): EffectiveSettings {
  const paper = meta.typeSettings;
  const exam = meta.settings;
  return {
    allowBackNavigation: firstFlag(paper?.navigation?.allowBackNavigation, exam?.behavior?.allowBackNavigation),
    showOneQuestionAtATime: firstFlag(paper?.navigation?.showOneQuestionAtATime, exam?.behavior?.showOneQuestionAtATime),
    autoSubmitOnTimeUp: firstFlag(paper?.submission?.autoSubmitOnTimeUp, exam?.timing?.autoSubmitOnEnd),
    shuffleSubjects: firstFlag(paper?.randomization?.shuffleSubjects, exam?.behavior?.randomizePerStudent),
    shuffleSections: firstFlag(paper?.randomization?.shuffleSections, exam?.behavior?.randomizePerStudent),
    shuffleQuestions: firstFlag(paper?.randomization?.shuffleQuestions, exam?.behavior?.shuffleQuestions),
    shuffleOptions: firstFlag(paper?.randomization?.shuffleOptions, exam?.behavior?.shuffleOptions),
  };
}
