// The answers a student's client saved to a file while the exam server could not be reached: a
// sealed box to the school's public key holding JSON. Only the school's secret key opens it, and
// a file changed by even one byte does not open at all.
import sodium from "libsodium-wrappers";
import type { ResponseEntry } from "./store.js";

/** The one kind of file the client writes; the number changes if its content ever does. */
export const ANSWER_FILE_FORMAT = "tav-cbt-answers";
export const ANSWER_FILE_VERSION = 1;
/** Far above a paper's written answers; the import endpoint refuses larger bodies unread. */
export const MAX_ANSWER_FILE_BYTES = 40 * 1024 * 1024;

export interface AnswerFile {
  sessionId: string;
  examTypeId: string;
  student: { id: string; studentId: string | null; firstName: string | null; lastName: string | null };
  /** The flat list of every response, as a save carries it. */
  responses: ResponseEntry[];
  /** As a save's `timeUsedSecs`: seconds the clock ran since the session was last begun or resumed on that computer. */
  timeUsedSecs: number;
  /** As a hand-in's `timeTaken`. */
  timeTaken: number;
  /** The computer's own clock when the file was written: shown to people, never compared. */
  writtenAt: string | null;
}

/** Why a file was refused; `status` is the invigilator endpoint's answer. */
export class AnswerFileError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
    this.name = "AnswerFileError";
  }
}

/** A key pair for a school: the public half for the client's build, the secret half for the server. Base64. */
export async function newSchoolKeyPair(): Promise<{ publicKey: string; secretKey: string }> {
  await sodium.ready;
  const pair = sodium.crypto_box_keypair();
  const b64 = (bytes: Uint8Array) => sodium.to_base64(bytes, sodium.base64_variants.ORIGINAL);
  return { publicKey: b64(pair.publicKey), secretKey: b64(pair.privateKey) };
}

/** The secret key from its Base64 text (32 bytes), with its public half; throws for anything else. */
export async function parseSchoolSecretKey(base64: string): Promise<{ publicKey: Uint8Array; secretKey: Uint8Array }> {
  await sodium.ready;
  let secretKey: Uint8Array;
  try {
    secretKey = sodium.from_base64(base64.trim(), sodium.base64_variants.ORIGINAL);
  } catch {
    throw new Error("The school's secret key is not Base64.");
  }
  if (secretKey.length !== sodium.crypto_box_SECRETKEYBYTES) throw new Error("The school's secret key must be 32 bytes.");
  return { publicKey: sodium.crypto_scalarmult_base(secretKey), secretKey };
}

/** Seals `text` to a school's public key (Base64), as the client's host does; for tests and tools. */
export async function sealAnswerText(text: string, publicKeyBase64: string): Promise<Uint8Array> {
  await sodium.ready;
  return sodium.crypto_box_seal(sodium.from_string(text), sodium.from_base64(publicKeyBase64, sodium.base64_variants.ORIGINAL));
}

const text = (value: unknown): value is string => typeof value === "string" && value.length > 0 && value.length <= 200;
const orNull = (value: unknown) => (typeof value === "string" ? value : null);
const wholeSeconds = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;

/** Opens and reads an answer file; an `AnswerFileError` says why it cannot be used. */
export async function openAnswerFile(
  sealed: Uint8Array,
  key: { publicKey: Uint8Array; secretKey: Uint8Array },
): Promise<AnswerFile> {
  await sodium.ready;
  let opened: Uint8Array;
  try {
    opened = sodium.crypto_box_seal_open(sealed, key.publicKey, key.secretKey);
  } catch {
    throw new AnswerFileError(
      422,
      "The file cannot be opened with this school's key: it was changed, cut short, or made for another school.",
    );
  }
  let value: Record<string, unknown>;
  try {
    value = JSON.parse(sodium.to_string(opened)) as Record<string, unknown>;
  } catch {
    throw new AnswerFileError(422, "The file opened but holds no answers the server can read.");
  }
  if (value?.format !== ANSWER_FILE_FORMAT || value.version !== ANSWER_FILE_VERSION) {
    throw new AnswerFileError(422, `The file is not an answer file of version ${ANSWER_FILE_VERSION}.`);
  }
  const student = value.student as Record<string, unknown> | null;
  const responses = value.responses;
  if (!text(value.sessionId) || !text(value.examTypeId) || !student || !text(student.id) || !Array.isArray(responses)) {
    throw new AnswerFileError(422, "The answer file is missing its session, paper, student or answers.");
  }
  if (!wholeSeconds(value.timeUsedSecs) || !wholeSeconds(value.timeTaken)) {
    throw new AnswerFileError(422, "The answer file's times are not whole seconds.");
  }
  const entries: ResponseEntry[] = [];
  for (const r of responses as Record<string, unknown>[]) {
    if (!r || !text(r.id) || typeof r.subjectId !== "string" || typeof r.sectionId !== "string") {
      throw new AnswerFileError(422, "The answer file holds a response without its question.");
    }
    if (r.answer != null && typeof r.answer !== "string") throw new AnswerFileError(422, `The answer to ${r.id} is not a text.`);
    entries.push({ subjectId: r.subjectId, sectionId: r.sectionId, id: r.id, answer: (r.answer as string | null) ?? null });
  }
  return {
    sessionId: value.sessionId,
    examTypeId: value.examTypeId,
    student: { id: student.id, studentId: orNull(student.studentId), firstName: orNull(student.firstName), lastName: orNull(student.lastName) },
    responses: entries,
    timeUsedSecs: value.timeUsedSecs,
    timeTaken: value.timeTaken,
    writtenAt: orNull(value.writtenAt),
  };
}
