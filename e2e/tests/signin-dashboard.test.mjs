// Sign-in, exam-code redemption and the dashboard in a real browser against the reference server.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { graphql, signIn } from "../lib/graphql.mjs";
import { skipExamGuide } from "../lib/flows.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const SHOTS = new URL("../screenshots/", import.meta.url).pathname;
const PASSWORD = "exam1234";

const rig = useTestRig();

/** Opens a fresh page at `path`; `sent` collects the GraphQL operations it sends. */
async function open(path = "/", { width = 1280, height = 800 } = {}) {
  const { context, page } = await openPage(rig.browser, { width, height });
  const sent = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/graphql") && r.method() === "POST") sent.push(JSON.parse(r.postData()));
  });
  await page.goto(rig.app.url + path);
  return { context, page, sent };
}

async function login(page, studentId, password = PASSWORD) {
  await page.fill("#studentId", studentId);
  await page.fill("#password", password);
  await page.getByRole("button", { name: "Login", exact: true }).click();
}

const notice = (page, text) => page.locator("#notification").getByText(text, { exact: true });

describe("sign-in", () => {
  it("signs a student in, stores the token and the record, and lands on the dashboard", async () => {
    const { context, page } = await open();
    try {
      await page.screenshot({ path: SHOTS + "signin-student-1280.png" });
      await login(page, "  CRA/2026/001  ");
      await page.waitForURL("**/dashboard");
      const stored = await page.evaluate(() => [localStorage.getItem("token"), JSON.parse(localStorage.getItem("student")).id]);
      assert.ok(stored[0] && stored[0].length > 10);
      assert.equal(stored[1], "student-ada");
    } finally {
      await context.close();
    }
  });

  it("shows the server's message for a wrong password and keeps the form", async () => {
    const { context, page } = await open();
    try {
      await login(page, "CRA/2026/001", "wrong-pass");
      const error = page.locator(".notice-error .notice-message");
      await error.waitFor();
      assert.ok((await error.textContent()).length > 0);
      assert.equal(new URL(page.url()).pathname, "/");
      assert.equal(await page.inputValue("#studentId"), "CRA/2026/001");
      assert.equal(await page.evaluate(() => localStorage.getItem("token")), null);
    } finally {
      await context.close();
    }
  });

  it("says to check the connection when the server cannot be reached", async () => {
    const { context, page } = await open();
    try {
      await page.route("**/graphql", (route) => route.abort("connectionrefused"));
      await login(page, "CRA/2026/001");
      await notice(page, "Could not log in. Check your internet connection and try again").waitFor();
    } finally {
      await context.close();
    }
  });

  it("sends a 2-character ID and 3-character password, but nothing with empty fields", async () => {
    const { context, page, sent } = await open();
    try {
      await page.getByRole("button", { name: "Login", exact: true }).click();
      assert.equal(await page.getAttribute("#studentId", "placeholder"), "Please enter a valid id");
      assert.equal(await page.getAttribute("#password", "placeholder"), "Please enter a valid password");
      assert.equal(sent.length, 0);
      await login(page, "AB", "xyz");
      await page.locator(".notice-error").waitFor();
      assert.deepEqual(sent.map((s) => [s.operationName, s.variables]), [["studentLogin", { studentId: "AB", password: "xyz" }]]);
    } finally {
      await context.close();
    }
  });
});

describe("exam code", () => {
  it("redeems a code, keeps both forms' values, and lands on the briefing with the exam meta", async () => {
    const { context, page, sent } = await open();
    try {
      await page.fill("#studentId", "kept-id");
      await page.getByRole("button", { name: "I have an exam code instead" }).click();
      await page.fill("#examCode", " PAPER1-0001 ");
      await page.fill("#firstName", "Tunde");
      await page.fill("#lastName", "Ade  Bayo");
      await page.getByRole("button", { name: "Back to student login" }).click();
      assert.equal(await page.inputValue("#studentId"), "kept-id");
      await page.getByRole("button", { name: "I have an exam code instead" }).click();
      await page.screenshot({ path: SHOTS + "signin-code-1280.png" });
      await page.getByRole("button", { name: "Continue" }).click();
      await page.waitForURL("**/briefing");
      assert.deepEqual(sent.at(-1).variables.input, { code: "PAPER1-0001", firstName: "Tunde", lastName: "Ade  Bayo", isResuming: false });
      const meta = await page.evaluate(() => JSON.parse(localStorage.getItem("exam")));
      assert.ok(meta.name && meta.questionIds.length > 0, JSON.stringify(meta));
    } finally {
      await context.close();
    }
  });

  it("keeps Continue inert for a short code and shows the server's refusal of an unknown code", async () => {
    const { context, page, sent } = await open();
    try {
      await page.getByRole("button", { name: "I have an exam code instead" }).click();
      await page.fill("#examCode", "ABC");
      await page.fill("#firstName", "Tunde");
      await page.fill("#lastName", "Bayo");
      // The inert button reports itself unavailable; pressed all the same, it sends nothing.
      const cont = page.getByRole("button", { name: "Continue" });
      assert.equal(await cont.getAttribute("aria-disabled"), "true");
      await cont.click({ force: true });
      assert.equal(sent.length, 0);
      await page.fill("#examCode", "NOPE-9999");
      await page.locator(".signin-resume").click();
      await page.getByRole("button", { name: "Resume Exam" }).click();
      await page.locator(".notice-error").waitFor();
      assert.equal(sent.at(-1).variables.input.isResuming, true);
      assert.equal(new URL(page.url()).pathname, "/");
    } finally {
      await context.close();
    }
  });
});

describe("dashboard", () => {
  async function dashboardOf(studentId, size) {
    const opened = await open("/", size);
    await login(opened.page, studentId);
    await opened.page.waitForURL("**/dashboard");
    await notice(opened.page, "Exam info loaded successfully").waitFor();
    await skipExamGuide(opened.page);
    return opened;
  }

  it("lists the papers with their times and starts a paper with the meta of the dashboard", async () => {
    const { context, page } = await dashboardOf("CRA/2026/001");
    try {
      await page.getByText("Time: 1 hrs 30 mins").waitFor();
      await page.screenshot({ path: SHOTS + "dashboard-1280.png" });
      await page.getByRole("button", { name: "Start Test" }).click();
      await notice(page, "Select an exam to start").waitFor();
      // The briefing starts the session at once and adds the session's fields to the stored exam;
      // on a busy computer that came before the read below. Its request waits here until then, so
      // what is read is what the dashboard stored.
      let release = () => {};
      const startHeld = new Promise((resolve) => (release = resolve));
      await page.route("**/graphql", async (route) => {
        if ((route.request().postData() ?? "").includes("startExamSession")) await startHeld;
        await route.continue().catch(() => {});
      });
      await page.selectOption("select", { label: "Paper 1" });
      await page.getByRole("button", { name: "Start Test" }).click();
      await page.waitForURL("**/briefing");
      const meta = await page.evaluate(() => JSON.parse(localStorage.getItem("exam")));
      release();
      assert.deepEqual(Object.keys(meta).sort(), [
        "cass", "examId", "examTypeId", "instructions", "name", "questionIds", "settings", "term", "type", "typeSettings",
      ]);
    } finally {
      await context.close();
    }
  });

  it("shows a session in progress with its attempt, from the server's own record", async () => {
    const { token, student } = await signIn(rig.server.url, "CRA/2026/002");
    const exam = await graphql(rig.server.url, "query { exam(input: { id: \"exam-first-term-2026\", queryType: \"cbt\" }) { id types { id } } }", {}, token);
    await graphql(
      rig.server.url,
      "mutation($i: StartExamSessionInput!) { startExamSession(input: $i) { sessionId } }",
      { i: { exam: exam.exam.id, examType: exam.exam.types[0].id, student: student.id } },
      token,
    );
    const { context, page } = await dashboardOf("CRA/2026/002");
    try {
      await page.selectOption("select", { index: 1 });
      await page.getByRole("button", { name: "Resume Test" }).waitFor();
      assert.match(await page.locator(".attempt-badge").textContent(), /^Session in progress · attempt \d+$/);
      await page.selectOption("select", { value: "select" });
      await page.getByRole("button", { name: "Start Test" }).waitFor();
      assert.equal(await page.locator(".attempt-badge").count(), 0);
    } finally {
      await context.close();
    }
  });

  const refusals = [
    ["an excluded student", "CRA/2026/005", "Your school has removed you from the list of students taking this exam. Please speak to your invigilator."],
    ["a student of another class", "CRA/2026/003", "This exam is not for your class."],
  ];
  for (const [name, id, text] of refusals) {
    it(`tells ${name} why they cannot sit the exam`, async () => {
      const { context, page } = await dashboardOf(id);
      try {
        await page.locator(".dashboard-ineligible").getByText(text).waitFor();
        assert.equal(await page.locator("select").count(), 0);
      } finally {
        await context.close();
      }
    });
  }

  it("refuses a paper of subjects the student is not registered for, but not an entrance paper", async () => {
    const { context, page } = await dashboardOf("CRA/2026/001");
    try {
      // Ada as if registered for Mathematics and English only: Paper 2 holds Basic Science alone.
      await page.evaluate(() => {
        const student = JSON.parse(localStorage.getItem("student"));
        student.subjects = student.subjects.filter((s) => s.name !== "Basic Science");
        localStorage.setItem("student", JSON.stringify(student));
      });
      await page.reload();
      await page.selectOption("select", { label: "Paper 2" });
      await page.getByRole("button", { name: "Start Test" }).click();
      await notice(page, "You are not currently registered for any subjects under this paper type. Please contact your school administrator.").waitFor();
      assert.equal(new URL(page.url()).pathname, "/dashboard");
    } finally {
      await context.close();
    }
    // Dayo lacks Basic Science too, but the running entrance exam takes every subject paper.
    const entrance = await dashboardOf("CRA/2026/004");
    try {
      await entrance.page.selectOption("select", { label: "Entrance Paper" });
      await entrance.page.getByRole("button", { name: "Start Test" }).click();
      await entrance.page.waitForURL("**/briefing");
    } finally {
      await entrance.context.close();
    }
  });

  it("every screen the dashboard leads to, other than an exam, offers the way back to the dashboard", async () => {
    const { context, page } = await dashboardOf("CRA/2026/001");
    try {
      const back = page.getByRole("button", { name: "Back to dashboard" }).or(page.getByRole("link", { name: "Back to dashboard" }));
      for (const [link, screen, path] of [
        [page.getByRole("link", { name: "My results" }), "My results", "/my-results"],
        [page.getByRole("link", { name: "Settings" }), "Settings", "/settings"],
        [page.getByRole("link", { name: /Generate a practice exam/ }), "PracticeSetup", "/practice-setup"],
      ]) {
        await link.click();
        await page.locator(`[data-screen="${screen}"]`).waitFor();
        assert.equal(new URL(page.url()).pathname, path);
        await back.first().click();
        await page.locator('[data-screen="Dashboard"]').waitFor();
        assert.equal(new URL(page.url()).pathname, "/dashboard");
      }
      // The practice result reached directly (a reload, an old address) with no attempt in hand
      // goes to the dashboard by itself.
      await page.goto(rig.app.url + "/practice-result");
      await page.locator('[data-screen="Dashboard"]').waitFor();
    } finally {
      await context.close();
    }
  });

  it("logs out: asked first while answers are unsaved, then local storage cleared, back on sign-in with the notice", async () => {
    const { context, page } = await dashboardOf("CRA/2026/001", { width: 600, height: 900 });
    try {
      await page.screenshot({ path: SHOTS + "dashboard-600.png", fullPage: true });
      // Two answers of an earlier session that no save carried (the server was away when it ended).
      await page.evaluate(() => {
        localStorage.setItem("calcExpr", "1+1");
        localStorage.setItem("unsavedAnswers:sess-earlier", JSON.stringify({ q1: "B", q2: "<p>Essay</p>" }));
      });
      const question = page.getByRole("alertdialog", { name: "Log out?" });
      await page.getByRole("button", { name: "Logout" }).click();
      await question.getByText("2 answers have not reached the exam server yet. Logging out now will lose them.").waitFor();
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.screenshot({ path: SHOTS + "logout-question.png" });
      await page.setViewportSize({ width: 600, height: 900 });
      await question.getByRole("button", { name: "Cancel" }).click();
      await question.waitFor({ state: "detached" });
      assert.equal(new URL(page.url()).pathname, "/dashboard");
      assert.ok(await page.evaluate(() => localStorage.getItem("unsavedAnswers:sess-earlier")), "Cancel kept the unsaved answers");

      await page.getByRole("button", { name: "Logout" }).click();
      await question.getByRole("button", { name: "Log out anyway" }).click();
      await page.waitForURL((u) => new URL(u).pathname === "/");
      await notice(page, "Logged out successfully").waitFor();
      assert.equal(await page.evaluate(() => localStorage.length), 0);
      await page.screenshot({ path: SHOTS + "signin-600.png" });
    } finally {
      await context.close();
    }
  });
});
