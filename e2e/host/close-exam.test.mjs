// Closing the host in the middle of a real exam against the reference server: the answers typed
// since the last save, well past the 64 KiB a keep-alive request may carry, reach the server in the
// one save the page sends while the host waits; with nothing unsaved the window goes at once; and a
// server that never answers holds the close no longer than the host's bound.
//
// The UI packed into the host talks to the exam server at 127.0.0.1:4000. A recording pass-through
// listens there and forwards everything to the reference server on a port of its own, so each run
// can show which save carried its answers and that none left before the close was asked for.
//
// The student signs in and enters the paper once, through the screens. Each run after that is a
// new host process on the same profile that reopens the exam screen from what that profile holds
// (as a reload of the exam screen would), answers the three written questions afresh and is
// closed right after the last keystroke, while the saves the screen sent on its own are still kept
// waiting by the pass-through.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";
import { graphql, signIn } from "../lib/graphql.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { driverSteps, enterPaperOnScreen, signInOnScreen } from "./lib/examSteps.mjs";
import { hostBinary, hostProcesses, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { startRecordingProxy } from "./lib/recordingProxy.mjs";
import { freePort, newSession, sleep, startDriver, waitFor } from "./lib/webdriver.mjs";
import { findWindow, watchWindow } from "./lib/windowClose.mjs";

const EXAM_SERVER_PORT = 4000; // the address the packed UI was built for
const WINDOW_TITLE = "TAV CBT";
const STUDENT = "CRA/2026/002";
const PAPER = { label: "Paper 2", examType: "type-paper-2" };
const ESSAYS = ["q-science-4", "q-science-5", "q-science-6"];
const OBJECTIVES = ["q-science-1", "q-science-2", "q-science-3"];
const KEEPALIVE_LIMIT = 64 * 1024;
const CLOSE_BOUND_MS = 3000;

let server;
let proxy;
let desktop;
/** The objective answers given once at the start; the server must keep holding them. */
let objectiveAnswers;
/** The student's own sign-in, for asking the server what it holds. */
let student;

const alive = (pid) => {
  try {
    fs.readlinkSync(`/proc/${pid}/exe`);
    return true;
  } catch {
    return false; // gone, or a zombie waiting for the driver to reap it
  }
};

/** A new host process on the test profile (its start page on the way), driven by a new WebDriver service. */
async function openHost() {
  const earlier = new Set(hostProcesses());
  const driver = await startDriver(desktop.env);
  let pid;
  try {
    const page = await newSession(driver, hostBinary);
    [pid] = hostProcesses().filter((p) => !earlier.has(p));
    assert.ok(pid, "the host is running");
    // The driver's stop waits for an exit that has already happened when asked twice.
    let stopped;
    const stopDriver = () => (stopped ??= driver.stop());
    return { driver, page, pid, steps: driverSteps(page), stopDriver };
  } catch (error) {
    if (pid && alive(pid)) process.kill(pid, "SIGKILL");
    await driver.stop();
    throw error;
  }
}

/** Ends what openHost started, whatever state a failed step left it in. */
async function disposeHost(host) {
  if (alive(host.pid)) process.kill(host.pid, "SIGKILL");
  await host.stopDriver();
}

/** A new host showing the exam screen's written section, with the page ready to be asked before closing. */
async function openWrittenSection() {
  const host = await openHost();
  try {
    await host.page.get("cbt://localhost/exam");
    await waitFor("the exam screen", () =>
      host.page.executeScript("return !!document.querySelector('.question-block') && typeof window.__CBT_BEFORE_CLOSE__ === 'function'"),
    );
    // The screen opens at the first section; the paper allows no going back, only on.
    await host.steps.click(await host.steps.xpath("//button[normalize-space()='Next section']"));
    await waitFor("the written questions", async () => (await host.steps.all(".ProseMirror")).length === ESSAYS.length);
    return host;
  } catch (error) {
    await disposeHost(host);
    throw error;
  }
}

const SENTENCES = [
  "Green plants make their own food in the leaves.",
  "Light energy is trapped by chlorophyll in the chloroplasts.",
  "Carbon dioxide enters through the stomata, and water comes up from the roots through the xylem.",
  "Glucose is made and oxygen is given out as a by-product of the reaction.",
  "Some of the glucose is stored as starch, which is why a leaf kept in the light turns blue-black with iodine.",
];

/** About 8 KB of prose, different for each run, question and paragraph. */
function paragraph(run, question, index) {
  let text = `Run ${run}, ${question}, paragraph ${index + 1}.`;
  for (let i = run + index; text.length < 8000; i++) text += ` ${SENTENCES[i % SENTENCES.length]}`;
  return text;
}

/**
 * Replaces each written answer with three long paragraphs entered through the editor's own input
 * handling, then types a closing line with real key events. Resolves to the answer HTML each
 * question must end up with.
 */
async function writeEssays(host, run) {
  const expected = {};
  const editors = await host.steps.all(".ProseMirror");
  for (const [i, editor] of editors.entries()) {
    const question = ESSAYS[i];
    const paragraphs = [0, 1, 2].map((p) => paragraph(run, question, p));
    const typed = ` Run ${run}.`;
    await host.steps.click(editor);
    await host.page.executeScript(
      `const [paragraphs] = arguments;
       getSelection().selectAllChildren(document.activeElement);
       document.execCommand("insertText", false, paragraphs[0]);
       for (const text of paragraphs.slice(1)) {
         document.execCommand("insertParagraph");
         document.execCommand("insertText", false, text);
       }`,
      paragraphs,
    );
    await host.steps.type(editor, typed);
    expected[question] = `<p>${paragraphs.slice(0, 2).join("</p><p>")}</p><p>${paragraphs[2]}${typed}</p>`;
  }
  return expected;
}

/** Waits for process `pid` to end; resolves to the Date.now() at which it was seen gone. */
async function processEnd(pid, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (alive(pid)) {
    if (Date.now() > deadline) throw new Error(`the host (${pid}) had not ended ${timeoutMs} ms after the close`);
    await sleep(1);
  }
  return Date.now();
}

/**
 * Closes the host by its window ("window": the window manager's close, as the close button does)
 * or by SIGTERM, then calls `onRequested`; resolves to when the request was made and, in
 * milliseconds after it, when the window went and when the process ended.
 */
async function closeHost(host, how, onRequested = () => {}) {
  const watch = await watchWindow(findWindow(WINDOW_TITLE, host.pid));
  try {
    let sentAt;
    if (how === "window") {
      sentAt = await watch.requestClose();
    } else {
      sentAt = Date.now();
      process.kill(host.pid, "SIGTERM");
    }
    onRequested();
    const ended = await processEnd(host.pid);
    // A window cannot outlast its process: when the watch is slow to tell, the process end stands.
    const windowGone = await Promise.race([watch.gone, sleep(1000).then(() => ended)]);
    return { how, sentAt, window: windowGone - sentAt, process: ended - sentAt };
  } finally {
    watch.close();
    await host.stopDriver();
  }
}

const savesAfter = (from) => proxy.graphql.filter((r) => r.operation === "saveExamSession" && r.at >= from);
/** What went over the wire since `from`: each GraphQL request and the start of the server's answer. */
const wireSince = (from) =>
  proxy.graphql
    .filter((r) => r.at >= from)
    .map((r) => `${r.operation} ${r.bytes} bytes at ${r.at} → ${r.status ?? "no answer"} ${(r.answer ?? "").slice(0, 300)}`)
    .join("\n  ");
const answersOf = (save) => Object.fromEntries(JSON.parse(save.body).variables.input.responses.map((r) => [r.id, r.answer]));
async function serverAnswers() {
  const { existingSession } = await graphql(
    server.url,
    "query($t: ID!, $s: ID!) { existingSession(examType: $t, student: $s) { responses { id answer } } }",
    { t: PAPER.examType, s: student.student.id },
    student.token,
  );
  return Object.fromEntries(existingSession.responses.map((r) => [r.id, r.answer]));
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figures = (closes, key) => `${closes.map((c) => c[key]).join(", ")} ms (median ${median(closes.map((c) => c[key]))})`;
const timings = (closes) => `window gone after ${figures(closes, "window")}; host ended after ${figures(closes, "process")}`;

before(async () => {
  const upstreamPort = await freePort();
  // First, so that a taken port is refused before anything else starts.
  // Every close hides the window, which the exam counts as leaving it whenever the report gets out
  // before the page goes; the demo exam flags a session for review at the fifth, and these tests
  // close one session some twenty times. The pass-through answers those reports as a server out
  // of service would, so the session stays open for what these tests look at.
  proxy = await startRecordingProxy({ port: EXAM_SERVER_PORT, upstreamPort, refuse: ["reportViolation"] });
  server = await startReferenceServer({ port: upstreamPort });
  student = await signIn(server.url, STUDENT);
  desktop = makeHostEnvironment();

  // Once: sign-in, dashboard, briefing and its wait, Begin; the objective questions answered and
  // saved by the screen's own debounced save; then on to the written section.
  const host = await openHost();
  try {
    await signInOnScreen(host.page, STUDENT);
    await enterPaperOnScreen(host.page, PAPER.label);
    for (const option of await host.steps.all(".question-block .question-options .cbt-radio:first-child label")) {
      await host.steps.click(option);
    }
    await host.steps.click(await host.steps.xpath("//button[normalize-space()='Next section']"));
    await waitFor("the written questions", async () => (await host.steps.all(".ProseMirror")).length === ESSAYS.length);
    objectiveAnswers = await waitFor(
      "the objective answers at the server",
      async () => {
        const held = await serverAnswers();
        return OBJECTIVES.every((id) => held[id]) ? Object.fromEntries(OBJECTIVES.map((id) => [id, held[id]])) : null;
      },
      { timeout: 20000, interval: 500 },
    );
    await closeHost(host, "sigterm");
  } finally {
    await disposeHost(host);
  }
});

after(async () => {
  await proxy?.close();
  await server?.stop();
  desktop?.remove();
});

test("closing with more than 64 KiB of unsaved answers delivers them in one save, 10 times out of 10", async () => {
  const failures = [];
  const closes = [];
  for (let run = 1; run <= 10; run++) {
    const how = run % 2 ? "window" : "sigterm";
    try {
      const host = await openWrittenSection();
      let close;
      let essays;
      let firstChange;
      // Typing 70 KB through WebDriver can outlast the screen's 4-second debounce on a busy
      // computer. A save the screen sends meanwhile is kept waiting, as by a slow server, until the
      // close has been asked for, so the answers can reach the server only through the close.
      proxy.deferSaves(true);
      try {
        firstChange = Date.now();
        essays = await writeEssays(host, run);
        close = await closeHost(host, how, () => proxy.deferSaves(false));
      } finally {
        proxy.deferSaves(false);
        await disposeHost(host);
      }
      const saves = proxy.graphql.filter((r) => r.operation === "saveExamSession" && r.at >= firstChange);
      const wire = `the wire since the run began:\n  ${wireSince(firstChange)}`;
      assert.ok(saves.length > 0, `no save was sent; ${wire}`);
      const early = saves.filter((r) => r.answeredAt != null && r.answeredAt < close.sentAt);
      assert.equal(early.length, 0, `a save was answered before the close was asked for; ${wire}`);
      const last = saves.at(-1);
      const expected = { ...objectiveAnswers, ...essays };
      assert.ok(last.bytes > KEEPALIVE_LIMIT, `the last save was ${last.bytes} bytes`);
      assert.deepEqual(answersOf(last), expected, "the last save carries every answer");
      assert.deepEqual(await serverAnswers(), expected, `the server holds every answer; ${wire}`);
      closes.push({ ...close, bytes: last.bytes, saves: saves.length });
    } catch (error) {
      failures.push(`run ${run} (${how}): ${error.message}`);
    }
  }
  console.log(
    `close with unsaved answers: delivered ${closes.length}/10; last save sizes ${closes.map((c) => c.bytes).join(", ")} bytes; ` +
      `saves in each run (one kept waiting by the slow server, then the close's own): ${closes.map((c) => c.saves).join(", ")}`,
  );
  for (const how of ["window", "sigterm"]) {
    const these = closes.filter((c) => c.how === how);
    if (these.length) console.log(`  by ${how}: ${timings(these)}`);
  }
  assert.deepEqual(failures, []);
});

test("with nothing unsaved the window closes at once and nothing is sent", async () => {
  const closes = [];
  for (const [how, typeFirst] of [["window", true], ["sigterm", true], ["window", false], ["sigterm", false]]) {
    const host = await openWrittenSection();
    try {
      if (typeFirst) {
        // A change that the screen's own debounced save carries; the page drops its record of
        // unsaved answers once that save has been answered.
        const editor = (await host.steps.all(".ProseMirror"))[0];
        await host.steps.click(editor);
        await host.steps.type(editor, " Checked.");
        // Normally the debounced save 4 s after the last key; the periodic one (every 20 s) carries
        // whatever changed after that save was built.
        const unsaved = () =>
          host.page.executeScript(
            "return Object.keys(localStorage).filter((key) => key.startsWith('unsavedAnswers:')).map((key) => key + ' ' + localStorage.getItem(key).slice(0, 200))",
          );
        await waitFor("the debounced save to be answered", async () => (await unsaved()).length === 0, { timeout: 30000, interval: 50 }).catch(async (error) => {
          const saves = proxy.graphql.filter((r) => r.operation === "saveExamSession").slice(-3);
          throw new Error(
            `${error.message}; still unsaved: ${JSON.stringify(await unsaved())}; last saves at ${saves.map((r) => r.at).join(", ")}; ` +
              `their answers: ${saves.map((r) => `${r.status} ${(r.answer ?? "").slice(0, 300)}`).join(" | ")}`,
          );
        });
      }
      // Otherwise the screen has just opened on what the server already holds.
      const close = await closeHost(host, how);
      assert.deepEqual(savesAfter(close.sentAt), [], "a save was sent though nothing was unsaved");
      closes.push({ ...close, typeFirst });
    } finally {
      await disposeHost(host);
    }
  }
  for (const [typeFirst, what] of [[true, "after a save"], [false, "just opened"]]) {
    const these = closes.filter((c) => c.typeFirst === typeFirst);
    console.log(`close with nothing unsaved, ${what} (${these.map((c) => c.how).join(", ")}): ${timings(these)}`);
  }
  // A host that waited for the page would keep its window for the whole bound.
  for (const close of closes) assert.ok(close.window < CLOSE_BOUND_MS, `the window of a clean close by ${close.how} stayed ${close.window} ms`);
});

test("a server that never answers holds the close no longer than the bound", async () => {
  const closes = [];
  for (const how of ["window", "sigterm"]) {
    const host = await openWrittenSection();
    try {
      const editor = (await host.steps.all(".ProseMirror"))[0];
      await host.steps.click(editor);
      await host.steps.type(editor, " Unsaved.");
      proxy.hold(true);
      const close = await closeHost(host, how);
      const asked = proxy.requests.filter((r) => r.url.startsWith("/graphql") && r.at >= close.sentAt);
      assert.ok(asked.length > 0, "the page never asked the server");
      closes.push(close);
    } finally {
      proxy.hold(false);
      await disposeHost(host);
    }
  }
  console.log(`close with a server that never answers: ${timings(closes)}`);
  for (const close of closes) {
    assert.ok(close.window >= CLOSE_BOUND_MS - 100, `the close by ${close.how} did not wait for the save: ${close.window} ms`);
    assert.ok(close.process < CLOSE_BOUND_MS + 2000, `the close by ${close.how} took ${close.process} ms`);
  }
});
