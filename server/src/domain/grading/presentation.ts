import type { ExamSettings, ExamTypeSettings } from "../exams/settings.js";

/**
 * The order in which a student met the paper. The client shuffles the paper with the session's
 * seed; replaying that shuffle here lets results name each question by the number the student saw
 * and list the review in the order the student worked through it.
 */

/** A mulberry32 generator: draws fractions in [0, 1) from a seed taken modulo 2^32. */
export function mulberry32(seed: number): () => number {
  let a = Number(BigInt.asUintN(32, BigInt(Math.trunc(seed))));
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1) >>> 0;
    t = ((t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t) >>> 0;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A shuffled copy: from the last index down to 1, swap with floor(draw × (i + 1)); under 2 elements draws nothing. */
export function shuffleList<T>(list: readonly T[], draw: () => number): T[] {
  const copy = [...list];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(draw() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

export interface ShuffleFlags {
  subjects: boolean;
  sections: boolean;
  questions: boolean;
}

/** The paper's own flag wins, then the exam's; only an explicit false switches a shuffle off. */
export function shuffleFlags(settings: ExamSettings, typeSettings: ExamTypeSettings | null): ShuffleFlags {
  const rand = typeSettings?.randomization ?? {};
  const behavior = settings.behavior ?? {};
  const pick = (...values: (boolean | null | undefined)[]) => values.find((v) => v != null) !== false;
  return {
    subjects: pick(rand.shuffleSubjects, behavior.randomizePerStudent),
    sections: pick(rand.shuffleSections, behavior.randomizePerStudent),
    questions: pick(rand.shuffleQuestions, behavior.shuffleQuestions),
  };
}

interface Shape<Q> {
  sections: { questions: Q[] }[];
}

/**
 * Subject papers, sections and questions in the order the client shows them for `seed`. Option
 * order is left alone: options draw from a second generator, so they never change this order.
 */
export function presentationOrder<Q, S extends Shape<Q>["sections"][number], P extends { sections: S[] }>(
  papers: P[],
  seed: number,
  flags: ShuffleFlags,
): P[] {
  const draw = mulberry32(seed);
  const ordered = flags.subjects ? shuffleList(papers, draw) : [...papers];
  return ordered.map((paper) => {
    const sections = flags.sections ? shuffleList(paper.sections, draw) : [...paper.sections];
    return {
      ...paper,
      sections: sections.map((section) => ({
        ...section,
        questions: flags.questions ? shuffleList(section.questions, draw) : [...section.questions],
      })),
    };
  });
}
