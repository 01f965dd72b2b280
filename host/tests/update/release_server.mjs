// A loopback HTTPS release server for the update tests, with the certificate the test build's
// authority signed (or, with --stranger, one it did not). Serves the files of one folder and a few
// answers the updater must handle:
//   /files/<name>           the file, with Content-Length
//   /chunked/<name>         the file in pieces, without Content-Length
//   /slow/<name>            the file with Content-Length, in 20 pieces 100 ms apart
//   /redirect/<path>        302 to /<path>
//   /status/<code>          an empty answer with that status
//   /hang                   never answers
// Every request is printed as one JSON line ({method, path, accept, userAgent}) on standard output,
// after a first line {"port": N}. Usable as a program or imported (startReleaseServer).
import fs from "node:fs";
import https from "node:https";
import path from "node:path";
import { fileURLToPath } from "node:url";

const tlsFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../fixtures/update/tls");

export function startReleaseServer({ folder, port = 0, stranger = false, onRequest = () => {} }) {
  const name = stranger ? "stranger" : "server";
  const server = https.createServer(
    { key: fs.readFileSync(path.join(tlsFolder, `${name}.key`)), cert: fs.readFileSync(path.join(tlsFolder, `${name}.pem`)) },
    (request, response) => {
      const url = new URL(request.url, "https://127.0.0.1");
      onRequest({ method: request.method, path: url.pathname, accept: request.headers.accept ?? null, userAgent: request.headers["user-agent"] ?? null });
      const [, kind, ...rest] = url.pathname.split("/");
      const tail = rest.join("/");
      if (kind === "status") {
        response.writeHead(Number(tail) || 500, { "Content-Length": 0 });
        return response.end();
      }
      if (kind === "redirect") {
        response.writeHead(302, { Location: `/${tail}` });
        return response.end();
      }
      if (kind === "hang") return;
      if (kind === "files" || kind === "chunked" || kind === "slow") {
        const file = path.join(folder, path.basename(tail));
        if (!tail || !fs.existsSync(file)) {
          response.writeHead(404);
          return response.end();
        }
        const bytes = fs.readFileSync(file);
        const type = file.endsWith(".json") ? "application/json" : "application/octet-stream";
        if (kind === "files") {
          response.writeHead(200, { "Content-Type": type, "Content-Length": bytes.length });
          return response.end(bytes);
        }
        if (kind === "slow") {
          response.writeHead(200, { "Content-Type": type, "Content-Length": bytes.length });
          const piece = Math.ceil(bytes.length / 20);
          let at = 0;
          const next = () => {
            if (response.destroyed) return;
            if (at >= bytes.length) return response.end();
            response.write(bytes.subarray(at, at + piece));
            at += piece;
            setTimeout(next, 100);
          };
          return next();
        }
        // Without a length the answer goes out chunked; several writes make several pieces.
        response.writeHead(200, { "Content-Type": type });
        const piece = Math.max(1, Math.ceil(bytes.length / 4));
        for (let at = 0; at < bytes.length; at += piece) response.write(bytes.subarray(at, at + piece));
        return response.end();
      }
      response.writeHead(404);
      response.end();
    },
  );
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      resolve({
        port: server.address().port,
        close: () =>
          new Promise((done) => {
            server.closeAllConnections();
            server.close(done);
          }),
      });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const folder = args.find((a) => !a.startsWith("--"));
  if (!folder) {
    console.error("usage: release_server.mjs <folder> [--stranger]");
    process.exit(2);
  }
  const started = await startReleaseServer({
    folder,
    stranger: args.includes("--stranger"),
    onRequest: (seen) => process.stdout.write(`${JSON.stringify(seen)}\n`),
  });
  process.stdout.write(`${JSON.stringify({ port: started.port })}\n`);
  // Ends with its parent: the tests close standard input when they are done.
  process.stdin.resume();
  process.stdin.on("end", () => process.exit(0));
}
