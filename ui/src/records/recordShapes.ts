// Whether a value read back from storage (or another untyped source) has the shape of a record.
// Stored data outlives the code that wrote it and may be damaged or written by another program on
// the same origin; a value that fails here is not used at all, so screens never meet half a record.
// The checks reach as deep as the screens index: every field a screen reads has the type its
// record says, or is absent where the record allows it.
import type { ExamMeta, ExamResult, QuestionPaper, Responses, StudentRecord } from "./examRecords";

type Check = (value: unknown) => boolean;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isString: Check = (value) => typeof value === "string";
const isNumber: Check = (value) => typeof value === "number" && Number.isFinite(value);
const isBoolean: Check = (value) => typeof value === "boolean";
/** Absent (undefined) or passing `check`. */
const optional =
  (check: Check): Check =>
  (value) =>
    value === undefined || check(value);
/** Absent, null or passing `check`. */
const nullable =
  (check: Check): Check =>
  (value) =>
    value === undefined || value === null || check(value);
const listOf =
  (check: Check): Check =>
  (value) =>
    Array.isArray(value) && value.every(check);
/** An object whose named fields pass their checks; other fields are left alone. */
const shape =
  (fields: Record<string, Check>): Check =>
  (value) =>
    isObject(value) && Object.entries(fields).every(([name, check]) => check(value[name]));

const idName = shape({ id: isString, name: isString });
const position = shape({ subject: isNumber, section: isNumber, question: isNumber });

const examMetaShape = shape({
  name: optional(isString),
  instructions: nullable(isString),
  examId: nullable(isString),
  type: nullable(isString),
  examTypeId: nullable(isString),
  typeSettings: nullable(isObject),
  cass: nullable(idName),
  term: nullable(idName),
  settings: nullable(isObject),
  questionIds: optional(listOf(isString)),
  time: optional(isNumber),
  initialTime: optional(isNumber),
  sessionId: nullable(isString),
  minBriefingWaitSecs: optional(isNumber),
  lastTarget: optional(position),
  practiceMode: optional(isBoolean),
  practiceKind: optional(isString),
  subjectId: optional(isString),
  timed: optional(isBoolean),
});

const question = shape({
  id: isString,
  question: isString,
  questionType: isString,
  options: nullable(listOf(isString)),
});
const section = shape({ id: isString, questions: listOf(question) });
const subjectPaper = shape({ id: isString, sections: listOf(section) });

const responseEntry = shape({
  subjectId: isString,
  sectionId: isString,
  id: isString,
  answer: (value) => value === null || typeof value === "string",
});

const examResultShape = shape({
  grades: nullable((value) => (Array.isArray(value) ? value.every(isObject) : isObject(value))),
  review: nullable(listOf(isObject)),
  timeTaken: nullable(isNumber),
});

const studentShape = shape({
  id: optional(isString),
  firstName: nullable(isString),
  lastName: nullable(isString),
  studentId: nullable(isString),
  image: nullable(isString),
  dob: nullable(isString),
  sex: nullable(isString),
  department: nullable(isString),
  hasSeenExamGuide: nullable(isBoolean),
  isExternalCandidate: nullable(isBoolean),
  class: nullable(shape({ class: nullable(shape({ id: optional(isString), class: optional(isNumber) })) })),
  subjects: nullable(listOf(shape({ id: isString }))),
  school: nullable(
    shape({
      id: optional(isString),
      name: nullable(isString),
      educationSystem: nullable(shape({ classes: nullable(listOf(isString)) })),
    }),
  ),
});

export const isExamMeta = (value: unknown): value is ExamMeta => examMetaShape(value);
export const isQuestionPaper = (value: unknown): value is QuestionPaper => listOf(subjectPaper)(value);
export const isResponses = (value: unknown): value is Responses => listOf(listOf(listOf(responseEntry)))(value);
export const isExamResult = (value: unknown): value is ExamResult => examResultShape(value);
export const isStudentRecord = (value: unknown): value is StudentRecord => studentShape(value);
