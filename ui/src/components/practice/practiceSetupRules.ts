// The practice setup form's rules: what the student record offers, and what the form sends.

export const MIN_QUESTIONS = 1;
export const MAX_QUESTIONS = 100;
export const DEFAULT_QUESTION_COUNT = "10";

export const SELECT_SUBJECT = "Select a subject.";
export const COUNT_OUT_OF_RANGE = "Number of questions must be between 1 and 100.";
export const GENERATE_FAILED = "Could not generate a practice exam.";

export interface SubjectOption {
  id: string;
  name: string;
}

export interface PracticeStudent {
  subjects?: unknown;
  class?: { class?: { class?: unknown } | null } | null;
  school?: { educationSystem?: { classes?: unknown } | null } | null;
}

/** The student's subjects, skipping entries without an id. */
export function practiceSubjects(student: PracticeStudent): SubjectOption[] {
  if (!Array.isArray(student.subjects)) return [];
  return student.subjects
    .filter((s): s is { id: unknown; name?: unknown } => typeof s === "object" && s !== null)
    .filter((s) => typeof s.id === "string" && s.id !== "")
    .map((s) => ({ id: s.id as string, name: typeof s.name === "string" ? s.name : "" }));
}

/** The own class's name: the education system's class name at the class record's index; null when unknown. */
export function ownClassName(student: PracticeStudent): string | null {
  const index = student.class?.class?.class;
  const classes = student.school?.educationSystem?.classes;
  if (typeof index !== "number" || !Number.isInteger(index) || !Array.isArray(classes)) return null;
  const name: unknown = classes[index];
  return typeof name === "string" && name !== "" ? name : null;
}

/** The leading whole number of the field's text, base 10 as typed ("12abc" is 12); null when none. */
export function parseQuestionCount(text: string): number | null {
  const count = Number.parseInt(text, 10);
  return Number.isNaN(count) ? null : count;
}

/** The topics: the text split at commas and line breaks, each piece trimmed, empty ones dropped. */
export function splitTopics(text: string): string[] {
  return text
    .split(/[,\r\n]/)
    .map((t) => t.trim())
    .filter((t) => t !== "");
}

export interface PracticeForm {
  subjectId: string;
  count: string;
  timed: boolean;
  topics: string;
  classFilterName: string;
}

export interface GeneratePracticeExamInput {
  subjectId: string;
  numberOfQuestions: number;
  timed: boolean;
  topics?: string[];
  classFilterName?: string;
}

/** The request the form makes, or the form error that stops it. */
export function buildGenerateInput(form: PracticeForm): { input: GeneratePracticeExamInput } | { error: string } {
  if (form.subjectId === "") return { error: SELECT_SUBJECT };
  const count = parseQuestionCount(form.count);
  if (count === null || count < MIN_QUESTIONS || count > MAX_QUESTIONS) return { error: COUNT_OUT_OF_RANGE };
  const input: GeneratePracticeExamInput = { subjectId: form.subjectId, numberOfQuestions: count, timed: form.timed };
  const topics = splitTopics(form.topics);
  if (topics.length > 0) input.topics = topics;
  if (form.classFilterName !== "") input.classFilterName = form.classFilterName;
  return { input };
}
