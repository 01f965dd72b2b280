// Answers survive a large close flush and a full local storage, in a real browser against the
// reference server.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { enterPaper, serverSession, signInThroughScreen, toFirstEssay } from "../lib/flows.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const CLOSE_FLUSH_QUERY =
  "mutation saveExamSession($input: SaveExamSessionInput!) { saveExamSession(input: $input) { id } }";
const STORAGE_FULL =
  "This computer has no room left to keep a copy of your answers. Don't worry: your answers are still being saved to the exam server, so carry on.";

const rig = useTestRig();

async function examPage(studentId, paperLabel) {
  const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await signInThroughScreen(page, rig.app.url, studentId);
  await enterPaper(page, paperLabel);
  return { context, page };
}

const serverAnswers = async (studentId, examType) => (await serverSession(rig.server.url, studentId, examType)).responses;

describe("close flush", () => {
  it("still sends a payload over 64 KiB when the page is hidden", async () => {
    const { context, page } = await examPage("CRA/2026/001", "Paper 1");
    try {
      await toFirstEssay(page);
      const flushes = [];
      page.on("request", (r) => {
        const body = r.postData() ?? "";
        if (r.url().endsWith("/graphql") && body.includes(CLOSE_FLUSH_QUERY)) flushes.push(body.length);
      });
      const marker = "Long answer " + "x".repeat(70 * 1024);
      await page.locator(".ProseMirror").click();
      await page.keyboard.insertText(marker);
      // Hidden at once, before the 4 s debounced save could carry the answer.
      await page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      });
      const deadline = Date.now() + 3000;
      let held = false;
      while (!held && Date.now() < deadline) {
        held = (await serverAnswers("CRA/2026/001", "type-paper-1")).some((r) => (r.answer ?? "").includes(marker));
        if (!held) await new Promise((r) => setTimeout(r, 200));
      }
      assert.ok(held, "the server did not get the flushed answer");
      assert.equal(flushes.length, 1);
      assert.ok(flushes[0] > 64 * 1024);
    } finally {
      await context.close();
    }
  });
});

describe("full local storage", () => {
  it("keeps typing and saving, and tells the student once", async () => {
    const { context, page } = await examPage("CRA/2026/002", "Paper 1");
    try {
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      await toFirstEssay(page);
      // Fill the origin's storage to within a few characters of its quota.
      await page.evaluate(() => {
        let chunk = "f".repeat(1 << 20);
        let n = 0;
        while (chunk.length > 0) {
          try {
            localStorage.setItem(`filler${n++}`, chunk);
          } catch {
            chunk = chunk.slice(0, chunk.length >> 1);
          }
        }
      });
      await page.locator(".ProseMirror").click();
      for (const word of ["Answers ", "keep ", "coming ", "after ", "the ", "storage ", "is ", "full."]) {
        await page.keyboard.type(word);
      }
      const notice = page.locator("#notification").getByText(STORAGE_FULL);
      await notice.waitFor();
      await page.keyboard.type(" More.");
      assert.equal(await notice.count(), 1);
      assert.equal(await page.getByText("Something went wrong").count(), 0);
      assert.deepEqual(errors, []);

      const deadline = Date.now() + 30000;
      for (;;) {
        const answers = await serverAnswers("CRA/2026/002", "type-paper-1");
        if (answers.some((r) => (r.answer ?? "").includes("Answers keep coming after the storage is full. More."))) break;
        assert.ok(Date.now() < deadline, "the server never got the answer typed into a full storage");
        await new Promise((r) => setTimeout(r, 500));
      }
    } finally {
      await context.close();
    }
  });
});
