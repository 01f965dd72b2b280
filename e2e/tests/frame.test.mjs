// The UI frame in a real browser: routes and guards, the back-step lock, the crash guard, and
// screenshots of the shared surfaces.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig({ server: false, gallery: true });

const signedIn = { token: "t0k3n", student: JSON.stringify({ firstName: "Ada", lastName: "Obi" }) };

async function visit(path, storage) {
  const { context, page } = await openPage(rig.browser, { storage, origin: rig.app.url });
  await page.goto(rig.app.url + path);
  return { context, page };
}

describe("routes and guards", () => {
  const cases = [
    { name: "an unknown address lands on the sign-in screen", path: "/dashboard/extra", storage: signedIn, lands: "/", screen: "Sign in" },
    { name: "the exam without a token lands on sign-in", path: "/exam", storage: undefined, lands: "/", screen: "Sign in" },
    { name: "the exam with a student but no exam lands on the dashboard", path: "/exam", storage: signedIn, lands: "/dashboard", screen: "Dashboard" },
    {
      name: "a reload on the exam with an exam stored stays on the exam",
      path: "/exam",
      storage: { ...signedIn, exam: JSON.stringify({ name: "Mock exam" }) },
      lands: "/exam",
      screen: "Exam",
    },
    { name: "my results takes a session id from the address", path: "/my-results/s-42", storage: signedIn, lands: "/my-results/s-42", screen: "My results" },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const { context, page } = await visit(c.path, c.storage);
      try {
        await page.locator(`[data-screen="${c.screen}"]`).waitFor();
        assert.equal(new URL(page.url()).pathname, c.lands);
      } finally {
        await context.close();
      }
    });
  }

  it("a back step on the dashboard leaves the student there", async () => {
    const { context, page } = await visit("/dashboard", signedIn);
    try {
      await page.locator('[data-screen="Dashboard"]').waitFor();
      await page.goBack();
      await page.waitForTimeout(300);
      assert.equal(new URL(page.url()).pathname, "/dashboard");
      assert.equal(await page.locator('[data-screen="Dashboard"]').count(), 1);
    } finally {
      await context.close();
    }
  });
});

describe("crash guard", () => {
  it("shows the crash screen when a view fails, and Reload brings the app back", async () => {
    const { context, page } = await openPage(rig.browser, { storage: signedIn, origin: rig.app.url });
    // Break one browser function the dashboard uses while drawing, for the first load only.
    await context.addInitScript(() => {
      if (sessionStorage.getItem("crash-used")) return;
      sessionStorage.setItem("crash-used", "1");
      history.pushState = () => {
        throw new Error("history is broken");
      };
    });
    const logged = [];
    page.on("console", (m) => m.type() === "error" && logged.push(m.text()));
    try {
      await page.goto(rig.app.url + "/dashboard");
      await page.getByText("Something went wrong").waitFor();
      assert.ok(logged.some((t) => t.startsWith("CBT crash caught by ErrorBoundary:")), logged.join("\n"));
      await page.screenshot({ path: SHOTS + "crash-screen.png" });
      await page.getByRole("button", { name: "Reload" }).click();
      await page.locator('[data-screen="Dashboard"]').waitFor();
      assert.equal(new URL(page.url()).pathname, "/dashboard");
    } finally {
      await context.close();
    }
  });
});

describe("shared surfaces", () => {
  const shots = [
    ["notice-success", "?notice=success&message=Logged%20out%20successfully", "Logged out successfully"],
    ["notice-error", "?notice=error&message=Invalid%20student%20ID%20or%20password", "Invalid student ID or password"],
    ["notice-loading", "?notice=loading&message=Signing%20in...", "Signing in..."],
    ["notice-info", "?notice=info&message=Pasted%20content%20was%20cleaned", "Pasted content was cleaned"],
    ["pause-overlay", "?paused=1", "Assessment Paused"],
    ["status-warning", "?status=warning&message=YOU%20HAVE%20UNANSWERED%20QUESTIONS.%20SUBMIT%20ANYWAY%3F", "Submit anyway?"],
    ["status-error", "?status=error&countdown=7", "Could not submit response. Retrying in 7 secs"],
  ];
  for (const [name, query, text] of shots) {
    it(`draws ${name}`, async () => {
      const { context, page } = await openPage(rig.browser);
      try {
        await page.goto(rig.gallery.url + "/" + query);
        await page.getByText(text, { exact: false }).first().waitFor();
        await page.waitForTimeout(500); // let entrance animations finish before the shot
        await page.screenshot({ path: `${SHOTS}${name}.png` });
      } finally {
        await context.close();
      }
    });
  }

  it("the pause overlay shows only on the exam screen", async () => {
    const { context, page } = await openPage(rig.browser);
    try {
      await page.goto(rig.gallery.url + "/?paused=1&path=/dashboard");
      await page.getByText("Sample screen").waitFor();
      assert.equal(await page.getByText("Assessment Paused").count(), 0);
    } finally {
      await context.close();
    }
  });
});
