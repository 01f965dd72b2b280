import type { IncomingMessage, ServerResponse } from "node:http";

/**
 * The two connectivity probes the client polls, so a machine without internet access can run
 * the whole system: an empty 204, and a key=value trace like a content network's.
 */
export function handleProbe(req: IncomingMessage, res: ServerResponse, path: string, now: number): boolean {
  if (path === "/generate_204") {
    res.writeHead(204, { "Cache-Control": "no-store", "Content-Length": "0" });
    res.end();
    return true;
  }
  if (path === "/cdn-cgi/trace") {
    const body = [
      "fl=local",
      `h=${req.headers.host ?? "localhost"}`,
      `ip=${req.socket.remoteAddress ?? ""}`,
      `ts=${(now / 1000).toFixed(3)}`,
      "visit_scheme=http",
      `uag=${(req.headers["user-agent"] ?? "").replace(/[\r\n]/g, " ")}`,
      "http=http/1.1",
      "tls=off",
      "warp=off",
      "",
    ].join("\n");
    res.writeHead(200, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store", "Content-Length": Buffer.byteLength(body) });
    res.end(req.method === "HEAD" ? undefined : body);
    return true;
  }
  return false;
}
