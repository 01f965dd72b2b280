// The exam server goes away for good in the middle of a paper, in the host's own window: the
// student's answers leave the computer in a sealed file instead, and the school's server takes them
// in from that file once it runs again.
//
// The road: sign-in and Paper 2 through the screens against the reference server (started with the
// school's secret key of the test key pair, whose public half the window-test host is built with);
// the objective answers reach the server by the screen's own save; the server is stopped; the
// written answers are typed; the hand-in fails, retries and fails for good; "Save my answers to a
// file" shows, and the host seals and writes the file; the host is closed; the server starts again
// on the same database and still lacks the written answers; the invigilators' command imports the
// file, and the server holds every answer the page held, handed in.
//
// Two test-only settings of the window-test host (honoured by no other build) keep this short and
// drivable: CBT_TEST_PAGE_SETTINGS gives the page a hand-in retry schedule of 1 s, 1 s and 1 s in
// place of 10, 30 and 60 s, and CBT_TEST_ANSWER_FOLDER stands for the folder the student picks in
// the toolkit's folder dialog, which WebDriver cannot reach.
//
// Refusals of a file: the host's own file changed by one byte, and the file imported for a paper its
// session is not of, are refused here; every other refusal (cut short, sealed for another school,
// another session or student, older than the server's save, not an answer file) is tested against
// the server alone in server/test/answer-file.test.ts.
import assert from "node:assert/strict";
import { execFile, execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { graphql, signIn } from "../lib/graphql.mjs";
import { E2E_ADMIN_TOKEN, startReferenceServer } from "../lib/referenceServer.mjs";
import { SHOTS } from "../lib/testRig.mjs";
import { driverSteps, enterPaperOnScreen, signInOnScreen } from "./lib/examSteps.mjs";
import { hostBinary, hostProcesses, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { endSession, newSession, startDriver, waitFor } from "./lib/webdriver.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const EXAM_SERVER_PORT = 4000; // the address the packed UI was built for
const STUDENT = "CRA/2026/001";
const PAPER = { label: "Paper 2", examType: "type-paper-2", otherType: "type-paper-1" };
const OBJECTIVES = ["q-science-1", "q-science-2", "q-science-3"];
const SCHOOL_SECRET_KEY = fs.readFileSync(path.join(root, "host/tests/fixtures/answers/school-test.key"), "utf8").trim();
const MANUAL = "Please check your internet connection and try submitting manually.";

let desktop;
let dbFile;
let server;
let driver;
let session;
let hostPid;

let signedIn;
function startServer() {
  signedIn = null;
  return startReferenceServer({ port: EXAM_SERVER_PORT, dbFile, env: { CBT_SCHOOL_SECRET_KEY: SCHOOL_SECRET_KEY } });
}

/** What the server holds of the student's session of Paper 2: its status and every given answer. */
async function serverSession() {
  signedIn ??= await signIn(server.url, STUDENT);
  const { token, student } = signedIn;
  const { existingSession } = await graphql(
    server.url,
    "query($t: ID!, $s: ID!) { existingSession(examType: $t, student: $s) { sessionId status responses { id answer } } }",
    { t: PAPER.examType, s: student.id },
    token,
  );
  const answers = Object.fromEntries(existingSession.responses.filter((r) => r.answer).map((r) => [r.id, r.answer]));
  return { status: existingSession.status, answers };
}

async function importOverHttp(examTypeId, bytes) {
  const response = await fetch(`${server.url}/invigilator/exam-types/${examTypeId}/import`, {
    method: "POST",
    headers: { authorization: `Bearer ${E2E_ADMIN_TOKEN}`, "content-type": "application/octet-stream" },
    body: bytes,
  });
  return { status: response.status, error: (await response.json()).error ?? "" };
}

before(async () => {
  desktop = makeHostEnvironment();
  dbFile = path.join(desktop.home, "exam.db");
  server = await startServer();
  desktop.env.CBT_TEST_PAGE_SETTINGS = JSON.stringify({ submitRetryDelaysSecs: [1, 1, 1] });
  desktop.env.CBT_TEST_ANSWER_FOLDER = path.join(desktop.home, "usb-stick");
  fs.mkdirSync(desktop.env.CBT_TEST_ANSWER_FOLDER);
  const earlier = new Set(hostProcesses());
  driver = await startDriver(desktop.env);
  session = await newSession(driver, hostBinary);
  [hostPid] = hostProcesses().filter((pid) => !earlier.has(pid));
});

after(async () => {
  // The server holds a fixed port: it goes whatever else fails here.
  try {
    await endSession(session);
    if (hostPid && hostProcesses().includes(hostPid)) process.kill(hostPid, "SIGKILL");
    await driver?.stop();
  } finally {
    await server?.stop();
    desktop?.remove();
  }
});

test("a server gone for good: the answers leave in a sealed file through the host, and the server takes them in from it", async () => {
  const started = Date.now();
  const page = session;
  const steps = driverSteps(page);
  const text = (selector) => page.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", selector);
  // The display shows the last frame the window drew: two of the page's frames after a check, the
  // shot shows what was checked (a busy computer otherwise shows the button still saving).
  const shot = async (name) => {
    await page.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
    execFileSync("import", ["-window", "root", `${SHOTS}${name}.png`]);
  };

  await signInOnScreen(page, STUDENT);
  await enterPaperOnScreen(page, PAPER.label);
  const { sessionId } = await page.executeScript("return JSON.parse(localStorage.getItem('exam'))");
  for (const option of await steps.all(".question-block .question-options .cbt-radio:first-child label")) await steps.click(option);
  // The screen's debounced save (4 s after the last answer), or its periodic one, carries them.
  await waitFor(
    "the objective answers at the server",
    async () => {
      const held = await serverSession();
      return OBJECTIVES.every((id) => held.answers[id]);
    },
    { timeout: 90000, interval: 500 },
  ).catch(async (error) => {
    const unsaved = await page.executeScript(
      "return Object.keys(localStorage).filter((k) => k.startsWith('unsavedAnswers:')).map((k) => k + ' ' + localStorage.getItem(k))",
    );
    throw new Error(`${error.message}; the page's unsaved record: ${JSON.stringify(unsaved)}`);
  });

  // The server goes, and does not come back while the student is in the room.
  await server.stop();
  await steps.click(await steps.xpath("//button[normalize-space()='Next section']"));
  const editors = await waitFor("the written questions", async () => {
    const found = await steps.all(".ProseMirror");
    return found.length ? found : null;
  });
  const typed = [];
  for (const [i, editor] of editors.entries()) {
    const sentence = `Written while the server was away, answer ${i + 1}.`;
    await steps.click(editor);
    await steps.type(editor, sentence);
    typed.push(sentence);
  }
  await waitFor("every answer in the page's record", () =>
    page.executeScript("return arguments[0].every((t) => (localStorage.getItem('responses') ?? '').includes(t))", typed),
  );

  // The hand-in: asked first (time is left), sent, retried after 1, 1 and 1 s, failed for good.
  assert.equal(await page.executeScript("return !!document.querySelector('.answer-file-offer')"), false, "offered before the hand-in failed");
  await steps.click(await steps.xpath("//button[normalize-space()='Submit']"));
  await steps.click(await steps.css(".status-card .status-main"));
  await waitFor("the hand-in to fail for good", async () => (await text(".status-card"))?.includes(MANUAL), { timeout: 30000 });
  await waitFor("the file offer", () => page.executeScript("return !!document.querySelector('.answer-file-offer button')"));
  assert.equal(await text("#answer-file-offer-title"), "The exam server cannot be reached");
  assert.equal(await text(".answer-file-offer button"), "Save my answers to a file");
  await shot("host-answer-file-offer");

  const held = await page.executeScript(
    "return Object.fromEntries(JSON.parse(localStorage.getItem('responses')).flat(2).filter((r) => r.answer).map((r) => [r.id, r.answer]))",
  );
  assert.deepEqual(Object.keys(held).sort(), [...OBJECTIVES, ...typed.map((_, i) => `q-science-${4 + i}`)].sort());

  await steps.click(await steps.css(".answer-file-offer button"));
  const savedText = await waitFor("the file saved", () => text(".answer-file-saved"), { timeout: 20000 });
  const saved = fs.readdirSync(desktop.env.CBT_TEST_ANSWER_FOLDER);
  assert.deepEqual(saved, ["answers_CRA-2026-001_paper-2.cbtanswers"]);
  const file = path.join(desktop.env.CBT_TEST_ANSWER_FOLDER, saved[0]);
  assert.equal(savedText, `Saved in ${file}`);
  await shot("host-answer-file-saved");
  const sealed = fs.readFileSync(file);
  for (const sentence of typed) assert.ok(!sealed.includes(sentence), "an answer is readable in the file");

  // The student leaves; the close's last save finds no server either.
  await endSession(page);
  session = null;
  await waitFor("the host to end", () => !hostProcesses().includes(hostPid), { timeout: 20000 });

  server = await startServer();
  const before = await serverSession();
  assert.equal(before.status, "ACTIVE");
  assert.ok(typed.every((t) => !Object.values(before.answers).some((a) => a.includes(t))), "a written answer reached the server before the import");

  const refusals = [];
  for (const at of [0, Math.floor(sealed.length / 2), sealed.length - 1]) {
    const altered = Buffer.from(sealed);
    altered[at] ^= 0x01;
    refusals.push([`one byte changed at ${at}`, PAPER.examType, altered, 422, /cannot be opened with this school's key/]);
  }
  refusals.push(["imported for a paper its session is not of", PAPER.otherType, sealed, 409, new RegExp(`no session of paper ${PAPER.otherType}`)]);
  for (const [name, examType, bytes, status, message] of refusals) {
    const answer = await importOverHttp(examType, bytes);
    assert.equal(answer.status, status, `${name}: ${answer.error}`);
    assert.match(answer.error, message, name);
  }
  assert.equal((await serverSession()).status, "ACTIVE", "a refused file changed the session");

  // The invigilators' own command, as the server's README gives it.
  const { stdout } = await promisify(execFile)(
    "npm",
    ["--prefix", "server", "run", "--silent", "invigilate", "--", "--url", server.url, "import", PAPER.examType, file],
    { cwd: root, env: { ...process.env, CBT_ADMIN_TOKEN: E2E_ADMIN_TOKEN } },
  );
  const imported = JSON.parse(stdout);
  assert.equal(imported.session.status, "SUBMITTED", stdout);
  assert.equal(imported.session.sessionId, sessionId, stdout);
  assert.equal(imported.answers, Object.keys(held).length, stdout);

  const after = await serverSession();
  assert.equal(after.status, "SUBMITTED");
  assert.deepEqual(after.answers, held, "the server holds every answer the page held");
  console.log(`answer-file road: ${((Date.now() - started) / 1000).toFixed(1)} s; file ${sealed.length} bytes`);
});
