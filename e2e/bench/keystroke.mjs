// Benchmark: typing into an essay of a large paper. 200 questions, 100 of them essays already
// holding about 5 KB of answer HTML each. Measures, in Chromium, the time from each keydown to the
// frame after the answer reached the store and local storage, over 200 keystrokes, and the time to
// open the exam screen on that paper. Prints p50 and p95. Run: node e2e/bench/keystroke.mjs
// (needs the test build of the UI: scripts/suites/40-browser.sh builds it, or CBT_E2E_UI_DIST).
import { launchBrowser } from "../lib/browser.mjs";
import { startStaticServer } from "../lib/staticServer.mjs";

const KEYSTROKES = Number(process.env.KEYSTROKES || 200);

function bigPaper() {
  const essayHtml = "<p>" + "The quick brown fox jumps over the lazy dog. ".repeat(110) + "</p>";
  const questions = [];
  for (let i = 0; i < 200; i++) {
    const essay = i % 2 === 1;
    questions.push({
      id: `q${i}`,
      question: `<p>Question ${i}: explain <strong>something</strong> about topic ${i}.</p>`,
      options: essay ? [] : ["A first option", "A second option", "A third option", "A fourth option"],
      questionType: essay ? "ESSAY" : "MCQ",
      points: 2,
      compulsory: true,
      section: `s${Math.floor(i / 20)}`,
      difficulty: "MEDIUM",
    });
  }
  const sections = Array.from({ length: 10 }, (_, c) => ({
    id: `s${c}`,
    name: `Section ${c + 1}`,
    instructions: "<p>Answer all questions.</p>",
    questions: questions.slice(c * 20, c * 20 + 20),
  }));
  const paper = [{ id: "p1", paper: "general paper", subject: { id: "sub", name: "English" }, sections }];
  const responses = [
    sections.map((s) =>
      s.questions.map((q) => ({ subjectId: "p1", sectionId: s.id, id: q.id, answer: q.questionType === "ESSAY" ? essayHtml : "A first option" })),
    ),
  ];
  return { paper, responses };
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

const { paper, responses } = bigPaper();
const app = await startStaticServer();
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(
    ({ paper, responses }) => {
      if (sessionStorage.getItem("bench-seeded")) return;
      sessionStorage.setItem("bench-seeded", "1");
      localStorage.setItem("token", "bench");
      localStorage.setItem("student", JSON.stringify({ id: "st", firstName: "Bench", lastName: "Student", school: { name: "Bench School" } }));
      localStorage.setItem("exam", JSON.stringify({ name: "Bench exam", type: "paper 1", sessionId: "bench-session", time: 7200, initialTime: 7200 }));
      localStorage.setItem("time", "7200");
      localStorage.setItem("questions", JSON.stringify(paper));
      localStorage.setItem("responses", JSON.stringify(responses));
    },
    { paper, responses },
  );
  const page = await context.newPage();

  const opens = [];
  for (let i = 0; i < 5; i++) {
    const t0 = Date.now();
    await page.goto(app.url + "/exam");
    await page.locator(".question-block").waitFor();
    await page.locator(".pallet-cell").nth(199).waitFor();
    opens.push(Date.now() - t0);
  }

  await page.locator(".pallet-cell").nth(1).click();
  await page.locator(".ProseMirror").click();
  await page.keyboard.press("End");
  await page.evaluate(() => {
    window.__latencies = [];
    window.__work = [];
    document.addEventListener(
      "keydown",
      (event) => {
        const t0 = event.timeStamp;
        let handled = 0;
        // Runs once the key's input handling (editor, store, local storage) is over.
        const channel = new MessageChannel();
        channel.port1.onmessage = () => (handled = performance.now());
        document.addEventListener("input", () => channel.port2.postMessage(0), { once: true, capture: true });
        requestAnimationFrame(() => {
          const frameStart = performance.now();
          // A message posted from the frame callback is handled after that frame has painted.
          const after = new MessageChannel();
          after.port1.onmessage = () => {
            const painted = performance.now();
            window.__latencies.push(painted - t0);
            // The idle gap between the end of input handling and the frame is not work.
            const idle = handled && handled < frameStart ? frameStart - handled : 0;
            window.__work.push(painted - t0 - idle);
          };
          after.port2.postMessage(0);
        });
      },
      true,
    );
  });
  const before = await page.evaluate(() => localStorage.getItem("responses").length);
  const typed = Array.from({ length: KEYSTROKES }, (_, i) => "abcdefghij"[i % 10]).join("");
  for (let i = 0; i < KEYSTROKES; i++) {
    await page.keyboard.type("abcdefghij"[i % 10]);
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  // Each keystroke lands at once in the session's record of unsaved answers; the whole responses
  // copy follows within a quarter of a second.
  const stored = await page.evaluate(async (text) => {
    const unsaved = localStorage.getItem("unsavedAnswers:bench-session") ?? "";
    await new Promise((r) => setTimeout(r, 400));
    return unsaved.includes(text) && localStorage.getItem("responses").includes(text);
  }, typed);
  const latencies = await page.evaluate(() => window.__latencies);
  const work = await page.evaluate(() => window.__work);
  if (!stored) throw new Error("the typed text did not reach local storage");

  const f = (n) => `${n.toFixed(1)} ms`;
  console.log(`paper: 200 questions, 100 essays of ${Math.round(responses[0][0][1].answer.length / 1024)} KB; local storage copy ${Math.round(before / 1024)} KB`);
  console.log(`open the exam screen (5 loads): p50 ${opens.length ? percentile(opens, 50) : 0} ms, max ${Math.max(...opens)} ms`);
  console.log(`keystroke to painted, store and local storage updated (${latencies.length} keys): p50 ${f(percentile(latencies, 50))}, p95 ${f(percentile(latencies, 95))}, max ${f(Math.max(...latencies))}`);
  console.log(`  of which work (input handling + the painted frame, without waiting for the frame): p50 ${f(percentile(work, 50))}, p95 ${f(percentile(work, 95))}`);
  await context.close();
} finally {
  await browser.close();
  await app.close();
}
