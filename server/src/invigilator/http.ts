import type { IncomingMessage, ServerResponse } from "node:http";
import { timingSafeEqual, createHash } from "node:crypto";
import { InvigilatorError, type SessionService } from "../domain/sessions/service.js";
import { liveRow } from "../live/hub.js";
import { readBody } from "../http/body.js";

export const INVIGILATOR_PREFIX = "/invigilator/";
const ACTIONS = new Set(["pause", "resume", "extend", "submit", "flag"]);

function send(res: ServerResponse, status: number, body: unknown) {
  const text = JSON.stringify(body);
  res.writeHead(status, { "Content-Type": "application/json; charset=utf-8", "Content-Length": Buffer.byteLength(text) });
  res.end(text);
}

// Compared as digests so that neither the length nor the content of the token leaks through timing.
function tokenMatches(header: string | undefined, adminToken: string): boolean {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header ?? "");
  if (!match) return false;
  const digest = (s: string) => createHash("sha256").update(s).digest();
  return timingSafeEqual(digest(match[1]), digest(adminToken));
}

/**
 * The invigilators' endpoint:
 *   GET  /invigilator/exam-types/:examTypeId/sessions
 *   POST /invigilator/sessions/:sessionId/{pause|resume|extend|submit|flag}   (extend: {"seconds": n})
 * Every call needs "Authorization: Bearer <admin token>"; with no admin token configured the
 * endpoint is switched off.
 */
export async function handleInvigilator(
  req: IncomingMessage,
  res: ServerResponse,
  path: string,
  sessions: SessionService,
  adminToken: string | undefined,
): Promise<void> {
  if (!adminToken) return send(res, 503, { error: "The invigilator interface is switched off: no admin token is set." });
  if (!tokenMatches(req.headers.authorization, adminToken)) return send(res, 401, { error: "A valid admin token is required." });

  const parts = path.slice(INVIGILATOR_PREFIX.length).split("/").map(decodeURIComponent);
  try {
    if (req.method === "GET" && parts.length === 3 && parts[0] === "exam-types" && parts[2] === "sessions") {
      return send(res, 200, { sessions: sessions.listForType(parts[1]).map(liveRow) });
    }
    if (req.method === "POST" && parts.length === 3 && parts[0] === "sessions" && ACTIONS.has(parts[2])) {
      const [, sessionId, action] = parts;
      let session;
      if (action === "pause") session = sessions.pause(sessionId);
      else if (action === "resume") session = sessions.resume(sessionId);
      else if (action === "submit") session = sessions.forceEnd(sessionId, "SUBMITTED");
      else if (action === "flag") session = sessions.forceEnd(sessionId, "FLAGGED");
      else {
        const text = (await readBody(req, 4096)).toString("utf8");
        let seconds: unknown;
        try {
          seconds = (JSON.parse(text) as { seconds?: unknown }).seconds;
        } catch {
          return send(res, 400, { error: 'The body must be JSON like {"seconds": 300}.' });
        }
        session = sessions.extend(sessionId, typeof seconds === "number" ? seconds : NaN);
      }
      return send(res, 200, { session: liveRow(session) });
    }
    return send(res, 404, { error: "Unknown invigilator request." });
  } catch (error) {
    if (error instanceof InvigilatorError) return send(res, error.status, { error: error.message });
    throw error;
  }
}
