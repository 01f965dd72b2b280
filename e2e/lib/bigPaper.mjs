// The large paper the benchmarks open: 200 questions, every second one an essay already holding
// about 5 KB of answer HTML, seeded into local storage as a student who is mid-exam would have it.

export function bigPaper() {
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
  return { paper, responses, essayHtml };
}

/** The local storage of a signed-in student sitting the big paper, key by key. */
export function bigPaperStorage() {
  const { paper, responses } = bigPaper();
  return {
    token: "bench",
    student: JSON.stringify({ id: "st", firstName: "Bench", lastName: "Student", school: { name: "Bench School" } }),
    exam: JSON.stringify({ name: "Bench exam", type: "paper 1", sessionId: "bench-session", time: 7200, initialTime: 7200 }),
    time: "7200",
    questions: JSON.stringify(paper),
    responses: JSON.stringify(responses),
  };
}

/**
 * Seeds every page of `context` (once per tab, pages named "editor-floor" aside) with a signed-in
 * student sitting the big paper, so each load of the exam screen reads the whole local copy.
 */
export async function seedBigPaper(context) {
  await context.addInitScript((storage) => {
    if (location.pathname.includes("editor-floor")) return;
    if (sessionStorage.getItem("bench-seeded")) return;
    sessionStorage.setItem("bench-seeded", "1");
    for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  }, bigPaperStorage());
}

/** Loads the exam screen from `appUrl` until its first question and whole pallet are shown; ms taken. */
export async function openExamScreen(page, appUrl) {
  const t0 = Date.now();
  await page.goto(appUrl + "/exam");
  await page.locator(".question-block").first().waitFor();
  await page.locator(".pallet-cell").nth(199).waitFor();
  return Date.now() - t0;
}

export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
