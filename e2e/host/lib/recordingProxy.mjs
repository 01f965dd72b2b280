// A pass-through in front of the exam server on the address the UI was built for: every request and
// WebSocket upgrade goes on unchanged to the real server. Each request is noted, and each GraphQL
// POST with its operation, size and body, so a test can tell which save carried what and whether
// it left before or after a given moment. Told to hold, it answers no request at all (CORS
// preflights included), like a server that has hung; told to defer saves, it keeps them waiting
// until told otherwise, like a server slow to answer them.
import http from "node:http";
import net from "node:net";

/** Names the first operation of a GraphQL request body ("saveExamSession", …), or "" when none. */
function operationOf(body) {
  try {
    const parsed = JSON.parse(body);
    if (parsed.operationName) return parsed.operationName;
    return /^\s*(?:query|mutation|subscription)\s+(\w+)/.exec(parsed.query ?? "")?.[1] ?? "";
  } catch {
    return "";
  }
}

/**
 * Listens on 127.0.0.1:`port` and forwards to 127.0.0.1:`upstreamPort`, but answers the GraphQL
 * operations named in `refuse` itself with 503, as a server out of service. Rejects with a clear
 * message when the port is taken. Resolves to { requests, graphql, hold, deferSaves, close }: `requests` lists
 * every request as { at, method, url }, `graphql` the POSTs to "/graphql" as
 * { at, operation, bytes, body, status, answer, answeredAt }, oldest first (`status`, the start of
 * the `answer` and `answeredAt` once the server has answered) (`at`: when the request reached the port, in
 * Date.now() milliseconds).
 */
export async function startRecordingProxy({ port, upstreamPort, refuse = [] }) {
  const requests = [];
  const graphql = [];
  const sockets = new Set();
  let holding = false;
  let deferring = false;
  const deferred = [];
  const server = http.createServer((req, res) => {
    const at = Date.now();
    requests.push({ at, method: req.method, url: req.url });
    const chunks = [];
    let record = null;
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      const body = Buffer.concat(chunks);
      if (req.method === "POST" && req.url.startsWith("/graphql")) {
        const text = body.toString("utf8");
        record = { at, operation: operationOf(text), bytes: body.length, body: text, status: null, answer: null, answeredAt: null };
        graphql.push(record);
      }
      if (holding) return; // received, never answered
      if (record && refuse.includes(record.operation)) {
        record.status = 503;
        record.answeredAt = Date.now();
        res.writeHead(503, { "access-control-allow-origin": req.headers.origin ?? "*" }).end();
        return;
      }
      const forward = () => {
        const upstream = http.request(
          { host: "127.0.0.1", port: upstreamPort, method: req.method, path: req.url, headers: req.headers, agent: false },
          (answer) => {
            res.writeHead(answer.statusCode, answer.rawHeaders);
            if (record) {
              // Kept (the start of it) so a test can say what the server answered to a save.
              record.status = answer.statusCode;
              const parts = [];
              answer.on("data", (chunk) => parts.push(chunk));
              answer.on("end", () => {
                record.answer = Buffer.concat(parts).toString("utf8").slice(0, 2000);
                record.answeredAt = Date.now();
              });
            }
            answer.pipe(res);
          },
        );
        upstream.on("error", () => res.destroy());
        // A client that gives up (a page closing) ends the forwarded request too.
        res.on("close", () => upstream.destroy());
        upstream.end(body);
      };
      if (deferring && record?.operation === "saveExamSession") deferred.push(forward);
      else forward();
    });
  });
  server.on("upgrade", (req, socket, head) => {
    const upstream = net.connect(upstreamPort, "127.0.0.1", () => {
      const lines = [`${req.method} ${req.url} HTTP/${req.httpVersion}`];
      for (let i = 0; i < req.rawHeaders.length; i += 2) lines.push(`${req.rawHeaders[i]}: ${req.rawHeaders[i + 1]}`);
      upstream.write(lines.join("\r\n") + "\r\n\r\n");
      if (head.length) upstream.write(head);
      socket.pipe(upstream).pipe(socket);
    });
    for (const end of [socket, upstream]) {
      sockets.add(end);
      end.on("close", () => sockets.delete(end));
    }
    upstream.on("error", () => socket.destroy());
    socket.on("error", () => upstream.destroy());
  });
  await new Promise((resolve, reject) => {
    server.once("error", (error) =>
      reject(
        error.code === "EADDRINUSE"
          ? new Error(`port ${port} is taken: the UI in the host talks to the exam server there; stop what listens on it first`)
          : error,
      ),
    );
    server.listen(port, "127.0.0.1", resolve);
  });
  return {
    requests,
    graphql,
    /** While on, requests are noted but neither forwarded nor answered. */
    hold(on) {
      holding = on;
    },
    /**
     * While on, saves are kept waiting, unanswered, as by a server slow to answer them; turned off,
     * the waiting ones go on to the server in the order they came.
     */
    deferSaves(on) {
      deferring = on;
      if (!on) for (const forward of deferred.splice(0)) forward();
    },
    async close() {
      for (const socket of sockets) socket.destroy();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
