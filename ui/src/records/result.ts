import type { Grade } from "./examRecords";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * The grades of a stored result as a list: a single grade object is a list of one; a result
 * without grades (nothing handed in, stored as an empty list) gives an empty list.
 */
export function resultGrades(result: unknown): Grade[] {
  if (!isObject(result)) return [];
  const { grades } = result;
  if (Array.isArray(grades)) return grades.filter(isObject) as unknown as Grade[];
  return isObject(grades) ? [grades as unknown as Grade] : [];
}

/** Whether `result` holds grades at all; a result without them means no paper was handed in. */
export function resultHasGrades(result: unknown): boolean {
  return isObject(result) && result.grades !== undefined && result.grades !== null;
}

/**
 * True when the server withheld the scores: there are grades and not one carries a percentage.
 * A null percentage means withheld, never zero.
 */
export function areScoresWithheld(grades: readonly Grade[]): boolean {
  return grades.length > 0 && grades.every((grade) => grade.percentage === null || grade.percentage === undefined);
}
