import type { Question, QuestionPaper } from "../../../records/examRecords";

/** A mulberry32 generator: each call returns a fraction in [0, 1). The seed is taken modulo 2^32. */
export function mulberry32(seed: number): () => number {
  let a = Number(BigInt.asUintN(32, BigInt(Math.trunc(seed)))) | 0;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A shuffled copy of `list` (Fisher–Yates from the end); lists shorter than 2 draw nothing. */
export function shuffleList<T>(list: readonly T[], draw: () => number): T[] {
  const copy = [...list];
  for (let i = copy.length - 1; i >= 1; i--) {
    const j = Math.floor(draw() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

const POSITIONAL_OPTION = /\b(all|none|both|neither)\b.*\b(above|of these|of them)\b|^\s*(all|none|both|neither)\s*$/i;

/**
 * Whether a question keeps its options in their written order: fewer than 3 options, a true/false
 * question, or an option such as "All of the above" that only makes sense where it stands.
 */
export function isExemptFromOptionShuffle(question: Pick<Question, "options" | "questionType">): boolean {
  const options = question.options ?? [];
  if (options.length < 3 || question.questionType === "TRUE_FALSE") return true;
  return options.some((option) => POSITIONAL_OPTION.test(String(option).replace(/<[^>]*>/g, " ")));
}

export interface ShuffleOptions {
  subjects: boolean;
  sections: boolean;
  questions: boolean;
  options: boolean;
  seed: number;
}

/**
 * The paper in this session's order. Subject papers, sections and questions draw from the main
 * generator (seed), options from their own (seed + 1), so turning option shuffling on or off never
 * changes the question order. Only reorders: nothing is added, dropped or changed.
 */
export function shufflePaper(paper: QuestionPaper, options: ShuffleOptions): QuestionPaper {
  const main = mulberry32(options.seed);
  const forOptions = mulberry32(options.seed + 1);
  const subjects = options.subjects ? shuffleList(paper, main) : [...paper];
  return subjects.map((subject) => {
    const sections = options.sections ? shuffleList(subject.sections ?? [], main) : [...(subject.sections ?? [])];
    return {
      ...subject,
      sections: sections.map((section) => {
        const questions = options.questions
          ? shuffleList(section.questions ?? [], main)
          : [...(section.questions ?? [])];
        return {
          ...section,
          questions: questions.map((question) =>
            options.options && !isExemptFromOptionShuffle(question)
              ? { ...question, options: shuffleList(question.options ?? [], forOptions) }
              : question,
          ),
        };
      }),
    };
  });
}
