import type { IncomingMessage, ServerResponse } from "node:http";

/** The desktop host serves the client from this origin. */
export const APP_ORIGIN = "cbt://localhost";
const LOOPBACK_ORIGIN = /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/;

/**
 * Origins allowed to call the server from a browser: the app origin, loopback pages (the browser
 * tests and a developer's UI), and whatever the operator adds.
 */
export function originPolicy(extra: string[] = []) {
  const listed = new Set([APP_ORIGIN, ...extra]);
  return (origin: string | undefined): boolean => origin !== undefined && (listed.has(origin) || LOOPBACK_ORIGIN.test(origin));
}

const ALLOWED_HEADERS = "authorization, content-type, accept";

/** Adds CORS headers for an allowed origin; answers a preflight. Returns true when the request is done. */
export function handleCors(req: IncomingMessage, res: ServerResponse, allowed: (origin: string | undefined) => boolean): boolean {
  const origin = req.headers.origin;
  const ok = allowed(origin);
  if (ok) {
    res.setHeader("Access-Control-Allow-Origin", origin!);
    res.setHeader("Access-Control-Allow-Credentials", "true");
  }
  res.setHeader("Vary", "Origin");
  if (req.method === "OPTIONS" && req.headers["access-control-request-method"]) {
    if (ok) {
      res.setHeader("Access-Control-Allow-Methods", "GET, HEAD, POST, OPTIONS");
      res.setHeader("Access-Control-Allow-Headers", ALLOWED_HEADERS);
      res.setHeader("Access-Control-Max-Age", "600");
      res.writeHead(204);
    } else {
      res.writeHead(403);
    }
    res.end();
    return true;
  }
  return false;
}
