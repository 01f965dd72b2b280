// Prints the size of the UI build, raw and gzip, by kind, and what the first screen loads.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { gzipSync } from "node:zlib";

const dist = new URL("../dist/", import.meta.url).pathname;

function* files(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* files(path);
    else yield path;
  }
}

const kindOf = (path) =>
  path.endsWith(".js") ? "script" : path.endsWith(".css") ? "style" : /\.(woff2?|ttf)$/.test(path) ? "font" : "other";

const totals = {};
const sizes = new Map();
for (const path of files(dist)) {
  const bytes = readFileSync(path);
  const entry = { raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  sizes.set(relative(dist, path), entry);
  const kind = kindOf(path);
  totals[kind] ??= { files: 0, raw: 0, gzip: 0 };
  totals[kind].files += 1;
  totals[kind].raw += entry.raw;
  totals[kind].gzip += entry.gzip;
}

// What the page itself loads before the first screen draws: its script and style sheet.
const page = readFileSync(join(dist, "index.html"), "utf8");
const firstLoad = [...page.matchAll(/(?:src|href)="\/(static\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
const first = firstLoad.reduce((sum, p) => ({ raw: sum.raw + sizes.get(p).raw, gzip: sum.gzip + sizes.get(p).gzip }), {
  raw: 0,
  gzip: 0,
});

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
console.log("UI bundle size");
for (const [kind, t] of Object.entries(totals)) {
  console.log(`  ${kind.padEnd(7)} ${String(t.files).padStart(3)} files  raw ${kb(t.raw).padStart(11)}  gzip ${kb(t.gzip).padStart(11)}`);
}
console.log(`  first screen (page script + style): raw ${kb(first.raw)}  gzip ${kb(first.gzip)}`);
