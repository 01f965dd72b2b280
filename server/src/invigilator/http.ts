import type { IncomingMessage, ServerResponse } from "node:http";
import { InvigilatorRefusal, type RefusalKind, type SessionService } from "../domain/sessions/service.js";
import { liveRow } from "../views.js";
import { BodyTooLarge, readBody } from "../http/body.js";
import { adminTokenMatches } from "./token.js";
import { AnswerFileError, MAX_ANSWER_FILE_BYTES, openAnswerFile } from "../domain/sessions/answerFile.js";

/** The school's secret key (with its public half) that opens students' answer files; none, and imports are refused. */
export type SchoolKey = { publicKey: Uint8Array; secretKey: Uint8Array } | undefined;

export const INVIGILATOR_PREFIX = "/invigilator/";
const ACTIONS = new Set(["pause", "resume", "extend", "submit", "flag", "revoke"]);

function send(res: ServerResponse, status: number, body: unknown) {
  const text = JSON.stringify(body);
  res.writeHead(status, { "Content-Type": "application/json; charset=utf-8", "Content-Length": Buffer.byteLength(text) });
  res.end(text);
}

function tokenMatches(header: string | undefined, adminToken: string): boolean {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header ?? "");
  return match != null && adminTokenMatches(match[1], adminToken);
}

/** The HTTP status that tells a client why an action was refused. */
const REFUSAL_STATUS: Record<RefusalKind, number> = { "bad-input": 400, "not-allowed": 403, "not-found": 404, conflict: 409 };

const EXTEND_BODY_BYTES = 4096;

/** Whatever a client sent, made safe for one line of a log: printable, and not too long. */
const loggable = (text: string) => JSON.stringify(text.length > 200 ? `${text.slice(0, 200)}…` : text);

/**
 * The invigilators' endpoint:
 *   GET  /invigilator/exam-types/:examTypeId/sessions
 *   POST /invigilator/sessions/:sessionId/{pause|resume|extend|submit|flag|revoke}   (extend: {"seconds": n})
 *   POST /invigilator/exam-types/:examTypeId/import   (body: the bytes of a student's answer file)
 * Every call needs "Authorization: Bearer <admin token>"; with no admin token configured the
 * endpoint is switched off.
 */
export async function handleInvigilator(
  req: IncomingMessage,
  res: ServerResponse,
  path: string,
  sessions: SessionService,
  adminToken: string | undefined,
  audit: (line: string) => void,
  schoolKey?: SchoolKey,
): Promise<void> {
  if (!adminToken) return send(res, 503, { error: "The invigilator interface is switched off: no admin token is set." });
  const from = req.socket.remoteAddress ?? "";
  if (!tokenMatches(req.headers.authorization, adminToken)) {
    if (req.method === "POST") audit(`invigilator refused from=${from} ${req.method} ${loggable(path)} status=401`);
    return send(res, 401, { error: "A valid admin token is required." });
  }

  let parts: string[];
  try {
    parts = path.slice(INVIGILATOR_PREFIX.length).split("/").map(decodeURIComponent);
  } catch {
    return send(res, 400, { error: "The address holds a malformed escape (a % not followed by two hex digits)." });
  }
  const record = (action: string, sessionId: string, status: number, detail = "") =>
    audit(`invigilator action=${action} session=${loggable(sessionId)} from=${from} status=${status}${detail}`);
  try {
    if (req.method === "GET" && parts.length === 3 && parts[0] === "exam-types" && parts[2] === "sessions") {
      return send(res, 200, { sessions: (await sessions.listForType(parts[1])).map(liveRow) });
    }
    if (req.method === "POST" && parts.length === 3 && parts[0] === "exam-types" && parts[2] === "import") {
      return await importAnswerFile(req, res, parts[1], sessions, schoolKey, (status, detail) =>
        audit(`invigilator action=import paper=${loggable(parts[1])} from=${from} status=${status}${detail}`),
      );
    }
    if (req.method === "POST" && parts.length === 3 && parts[0] === "sessions" && ACTIONS.has(parts[2])) {
      const [, sessionId, action] = parts;
      let session;
      let detail = "";
      try {
        if (action === "pause") session = await sessions.pause(sessionId);
        else if (action === "resume") session = await sessions.resume(sessionId);
        else if (action === "submit") session = await sessions.forceEnd(sessionId, "SUBMITTED");
        else if (action === "flag") session = await sessions.forceEnd(sessionId, "FLAGGED");
        else if (action === "revoke") {
          const revoked = await sessions.revokeSignIns(sessionId);
          session = revoked.session;
          detail = ` revoked=${revoked.revoked}`;
        }
        else {
          let text: string;
          try {
            text = (await readBody(req, EXTEND_BODY_BYTES)).toString("utf8");
          } catch (error) {
            if (!(error instanceof BodyTooLarge)) throw error;
            record(action, sessionId, 400);
            return send(res, 400, { error: `The body is too large: at most ${EXTEND_BODY_BYTES} bytes are accepted.` });
          }
          let seconds: unknown;
          try {
            seconds = (JSON.parse(text) as { seconds?: unknown } | null)?.seconds;
          } catch {
            // The input is not repeated back: the answer says what is expected instead.
            record(action, sessionId, 400);
            return send(res, 400, { error: 'The body must be JSON like {"seconds": 300}.' });
          }
          detail = ` seconds=${typeof seconds === "number" ? seconds : "?"}`;
          session = await sessions.extend(sessionId, typeof seconds === "number" ? seconds : NaN);
        }
      } catch (error) {
        if (error instanceof InvigilatorRefusal) record(action, sessionId, REFUSAL_STATUS[error.kind], detail);
        throw error;
      }
      record(action, sessionId, 200, `${detail} student=${session.student_id} outcome=${session.status}`);
      return send(res, 200, { session: liveRow(session) });
    }
    return send(res, 404, { error: "Unknown invigilator request." });
  } catch (error) {
    if (error instanceof InvigilatorRefusal) return send(res, REFUSAL_STATUS[error.kind], { error: error.message });
    throw error;
  }
}

async function importAnswerFile(
  req: IncomingMessage,
  res: ServerResponse,
  examTypeId: string,
  sessions: SessionService,
  schoolKey: SchoolKey,
  record: (status: number, detail: string) => void,
): Promise<void> {
  if (!schoolKey) {
    req.resume();
    record(503, "");
    return send(res, 503, { error: "Answer files cannot be imported: the server has no school secret key (CBT_SCHOOL_SECRET_KEY)." });
  }
  let bytes: Buffer;
  try {
    bytes = await readBody(req, MAX_ANSWER_FILE_BYTES);
  } catch (error) {
    if (!(error instanceof BodyTooLarge)) throw error;
    record(413, "");
    return send(res, 413, { error: `An answer file is at most ${MAX_ANSWER_FILE_BYTES} bytes.` });
  }
  try {
    const file = await openAnswerFile(new Uint8Array(bytes), schoolKey);
    const session = await sessions.importAnswerFile(examTypeId, file);
    record(200, ` session=${loggable(session.id)} student=${session.student_id} outcome=${session.status}`);
    const answered = file.responses.filter((r) => r.answer != null && r.answer !== "").length;
    return send(res, 200, { session: liveRow(session), answers: answered });
  } catch (error) {
    const status = error instanceof AnswerFileError ? error.status : error instanceof InvigilatorRefusal ? REFUSAL_STATUS[error.kind] : 0;
    if (!status) throw error;
    record(status, ` refused=${loggable((error as Error).message)}`);
    return send(res, status, { error: (error as Error).message });
  }
}
