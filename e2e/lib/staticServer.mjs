// Serves the built UI the way the desktop host does: a file of the build when the path names one,
// otherwise the single page, so history addresses survive a reload.
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";

// The browser suite builds the UI for the test server's port into dist-e2e.
// CBT_E2E_UI_DIST names another build, for running tests beside a suite that is rebuilding it.
export const UI_DIST = process.env.CBT_E2E_UI_DIST || new URL("../../ui/dist-e2e/", import.meta.url).pathname;

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".svg": "image/svg+xml",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
};

/** Starts the static server on a free loopback port; resolves to { url, close }. */
export async function startStaticServer(root = UI_DIST) {
  if (!existsSync(join(root, "index.html"))) {
    throw new Error(`No UI build at ${root}: run scripts/suites/40-browser.sh, which builds it`);
  }
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(root, path));
    const inside = file.startsWith(root) && existsSync(file) && statSync(file).isFile();
    const target = inside ? file : join(root, "index.html");
    res.writeHead(200, { "content-type": TYPES[extname(target)] ?? "application/octet-stream" });
    res.end(readFileSync(target));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
