/**
 * What the server's own clock adds to a save, measured in one process without HTTP so that a
 * busy machine disturbs both sides alike: the same saves through two session services over one
 * database, one with the clock on and one with it off, in alternating rounds. Prints the median
 * microseconds per save of each. (Saves never touch the throttles, which count only failed
 * sign-ins and code redemptions.)  A program that prints figures, not a test.
 *
 *   npx tsx bench/guards.ts [--students 1000] [--rounds 10]
 */
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { performance } from "node:perf_hooks";
import { openDatabase } from "../src/db/database.js";
import { openStores } from "../src/db/stores.js";
import { SqliteEngine } from "../src/db/sql.js";
import type { StudentRow } from "../src/domain/students/store.js";
import { DEFAULT_SESSION_POLICY } from "../src/domain/sessions/service.js";
import { createServices } from "../src/services.js";
import { systemClock } from "../src/clock.js";
import { SeedBuilder } from "../src/seed/builders.js";

const { values } = parseArgs({ options: { students: { type: "string", default: "1000" }, rounds: { type: "string", default: "10" } } });
const n = Number(values.students);
const rounds = Number(values.rounds);
const dir = mkdtempSync(join(tmpdir(), "cbt-guards-"));
const db = openDatabase(join(dir, "guards.db"));
const questions: { subjectId: string; sectionId: string; id: string; answer: string | null }[] = [];
const ids = db.transaction(() => {
  const school = new SeedBuilder(db).educationSystem("S", ["Y1"]).school({ id: "s", name: "S", educationSystem: "S" });
  const subject = school.subject({ name: "Maths" });
  const type = school.exam({ id: "e", name: "E", settings: { timing: { minBriefingWaitSecs: 0 }, access: { maxAttempts: 1 } } }).type({ id: "t", type: "P1", timeAllowed: 7200 });
  const paper = type.paper({ id: "p", subjectId: subject, paper: "objective" });
  const qs = Array.from({ length: 100 }, (_, q) => ({ id: `q${q}`, question: `<p>${q}</p>`, options: ["a", "b", "c", "d"], correctAnswer: "a" }));
  paper.section({ id: "sec", questions: qs });
  for (const q of qs) questions.push({ subjectId: "p", sectionId: "sec", id: q.id, answer: "b" });
  return Array.from({ length: n }, (_, i) => school.student({ studentId: `G-${i}`, passwordHash: "x", firstName: "G", lastName: `${i}`, subjects: [subject] }));
})();
const stores = openStores(new SqliteEngine(db));
const services = {
  on: createServices(stores, systemClock, { policy: { ...DEFAULT_SESSION_POLICY, serverClock: true } }).sessions,
  off: createServices(stores, systemClock, { policy: { ...DEFAULT_SESSION_POLICY, serverClock: false } }).sessions,
};
const sessions: { student: StudentRow; sessionId: string }[] = [];
for (const id of ids) {
  const student = (await stores.students.find(id))!;
  const session = await services.on.start(student, { exam: "e", examType: "t", student: id });
  await services.on.begin(student, session.id);
  sessions.push({ student, sessionId: session.id });
}
const perSave: Record<"on" | "off", number[]> = { on: [], off: [] };
for (let round = 0; round < rounds; round++) {
  for (const mode of round % 2 === 0 ? (["on", "off"] as const) : (["off", "on"] as const)) {
    const started = performance.now();
    for (const { student, sessionId } of sessions) await services[mode].save(student, { sessionId, responses: questions, timeUsedSecs: round });
    perSave[mode].push(((performance.now() - started) * 1000) / sessions.length);
  }
}
const median = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`${n} sessions, 100 answers per save, ${rounds} rounds each, alternating:`);
console.log(`  server clock on:  median ${median(perSave.on).toFixed(1)} µs per save (rounds: ${perSave.on.map((v) => v.toFixed(0)).join(" ")})`);
console.log(`  server clock off: median ${median(perSave.off).toFixed(1)} µs per save (rounds: ${perSave.off.map((v) => v.toFixed(0)).join(" ")})`);
db.close();
rmSync(dir, { recursive: true, force: true });
