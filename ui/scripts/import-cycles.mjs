// Fails when the UI's modules import each other in a circle. Folders are layers (pure modules,
// the store, the network, hooks, screens), and a cycle is the first sign that one of them reaches
// back up. Resolution is TypeScript's own, with the project's compiler options, so what counts as
// an import here is what the compiler follows (type-only imports included).
// `--rooms` looks one level up instead, at the UI's rooms (each folder of `src/components/`, and
// `src/store`, `src/helpers`), counting the shipped modules only: every circle of rooms, and the
// modules behind each step of it.
// Usage: node scripts/import-cycles.mjs [--rooms] [folder ...]   (default: src tests gallery)
import { readdirSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import ts from "typescript";

const root = resolve(new URL("..", import.meta.url).pathname);
const args = process.argv.slice(2);
const rooms = args.includes("--rooms");
const named = args.filter((a) => a !== "--rooms");
const folders = (named.length > 0 ? named : ["src", "tests", "gallery"]).map((f) => resolve(root, f));

const config = ts.getParsedCommandLineOfConfigFile(join(root, "tsconfig.json"), {}, {
  ...ts.sys,
  onUnRecoverableConfigFileDiagnostic: (d) => {
    throw new Error(ts.flattenDiagnosticMessageText(d.messageText, "\n"));
  },
});
const options = config.options;
const host = ts.createCompilerHost(options);

function* sources(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* sources(path);
    else if (/\.(ts|tsx)$/.test(name) && !name.endsWith(".d.ts")) yield path;
  }
}

/** Each module's imports that resolve to another source file of the project. */
const graph = new Map();
for (const file of folders.flatMap((f) => [...sources(f)])) {
  const text = ts.sys.readFile(file) ?? "";
  const { importedFiles } = ts.preProcessFile(text, true, true);
  const targets = new Set();
  for (const { fileName } of importedFiles) {
    const resolved = ts.resolveModuleName(fileName, file, options, host).resolvedModule;
    if (resolved && !resolved.isExternalLibraryImport && !resolved.resolvedFileName.endsWith(".d.ts")) {
      targets.add(resolve(resolved.resolvedFileName));
    }
  }
  graph.set(file, [...targets]);
}

/** The room of a shipped module: `src/components/exam/screen/x.ts` is in `components/exam`, `src/store/x.ts` in `store`. */
function roomOf(file) {
  const parts = relative(root, file).split("/");
  if (parts[0] !== "src" || /\.test\.tsx?$/.test(file)) return null;
  if (parts[1] === "components" && parts.length > 3) return `components/${parts[2]}`;
  return parts.length > 2 ? parts[1] : parts[1].replace(/\.tsx?$/, "");
}

if (rooms) {
  const moduleGraph = new Map(graph);
  graph.clear();
  const why = new Map();
  for (const [file, targets] of moduleGraph) {
    const from = roomOf(file);
    if (!from) continue;
    if (!graph.has(from)) graph.set(from, []);
    for (const target of targets) {
      const to = roomOf(target);
      if (!to || to === from) continue;
      if (!graph.get(from).includes(to)) graph.get(from).push(to);
      const edge = `${from} -> ${to}`;
      why.set(edge, [...new Set([...(why.get(edge) ?? []), relative(root, file)])]);
    }
  }
  graph.why = why;
}

// Tarjan's strongly connected components: every component of more than one module (or a module
// importing itself) is a cycle.
let index = 0;
const indices = new Map();
const lowlinks = new Map();
const stack = [];
const onStack = new Set();
const cycles = [];
function visit(node) {
  indices.set(node, index);
  lowlinks.set(node, index);
  index += 1;
  stack.push(node);
  onStack.add(node);
  for (const next of graph.get(node) ?? []) {
    if (!indices.has(next)) {
      visit(next);
      lowlinks.set(node, Math.min(lowlinks.get(node), lowlinks.get(next)));
    } else if (onStack.has(next)) {
      lowlinks.set(node, Math.min(lowlinks.get(node), indices.get(next)));
    }
  }
  if (lowlinks.get(node) === indices.get(node)) {
    const component = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      component.push(member);
    } while (member !== node);
    if (component.length > 1 || (graph.get(node) ?? []).includes(node)) cycles.push(component);
  }
}
for (const node of graph.keys()) if (!indices.has(node)) visit(node);

const kind = rooms ? "rooms" : "modules";
const name = (node) => (rooms ? node : relative(root, node));
if (cycles.length === 0) {
  console.log(`import cycles: none among ${graph.size} ${kind}`);
} else {
  for (const component of cycles) {
    const members = [...component].sort((a, b) => name(a).localeCompare(name(b)));
    console.error(`import cycle among ${component.length} ${kind}: ${members.map(name).join(", ")}`);
    const steps = members.flatMap((node) => (graph.get(node) ?? []).filter((t) => component.includes(t)).map((t) => [node, t]));
    // Among rooms, two that import each other directly are where to start; the rest are listed
    // only when no such pair is left.
    const mutual = rooms ? steps.filter(([a, b]) => (graph.get(b) ?? []).includes(a)) : [];
    for (const [from, to] of mutual.length > 0 ? mutual : steps) {
      const files = rooms ? ` (${graph.why.get(`${from} -> ${to}`).join(", ")})` : "";
      console.error(`  ${name(from)} -> ${name(to)}${files}`);
    }
  }
  process.exitCode = 1;
}
