// A pass-through in front of the exam server on the address the UI was built for: every request and
// WebSocket upgrade goes on unchanged to the real server. Each request is noted, and each GraphQL
// POST with its operation, size and body, so a test can tell which save carried what and whether
// it left before or after a given moment. Told to hold, it answers no request at all (CORS
// preflights included), like a server that has hung.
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
 * Listens on 127.0.0.1:`port` and forwards to 127.0.0.1:`upstreamPort`. Rejects with a clear
 * message when the port is taken. Resolves to { requests, graphql, hold, close }: `requests` lists
 * every request as { at, method, url }, `graphql` the POSTs to "/graphql" as
 * { at, operation, bytes, body }, oldest first (`at`: when the request reached the port, in
 * Date.now() milliseconds).
 */
export async function startRecordingProxy({ port, upstreamPort }) {
  const requests = [];
  const graphql = [];
  const sockets = new Set();
  let holding = false;
  const server = http.createServer((req, res) => {
    const at = Date.now();
    requests.push({ at, method: req.method, url: req.url });
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      const body = Buffer.concat(chunks);
      if (req.method === "POST" && req.url.startsWith("/graphql")) {
        const text = body.toString("utf8");
        graphql.push({ at, operation: operationOf(text), bytes: body.length, body: text });
      }
      if (holding) return; // received, never answered
      const forward = http.request(
        { host: "127.0.0.1", port: upstreamPort, method: req.method, path: req.url, headers: req.headers, agent: false },
        (answer) => {
          res.writeHead(answer.statusCode, answer.rawHeaders);
          answer.pipe(res);
        },
      );
      forward.on("error", () => res.destroy());
      // A client that gives up (a page closing) ends the forwarded request too.
      res.on("close", () => forward.destroy());
      forward.end(body);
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
    async close() {
      for (const socket of sockets) socket.destroy();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
