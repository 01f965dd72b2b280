// The tutorial in the host's WebKit window with a real exam in progress: handed in and scored on
// this computer, started again, and then the host is ended in the middle of practice. Started
// again on the same profile and signed in, the student finds the real exam as it was, on this
// computer and on the server, with no practice left in it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { graphql, signIn } from "../lib/graphql.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { driverSteps, enterPaperOnScreen, signInOnScreen } from "./lib/examSteps.mjs";
import { hostBinary, hostProcesses, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { newSession, startDriver, waitFor } from "./lib/webdriver.mjs";

const EXAM_SERVER_PORT = 4000; // the address the packed UI was built for
const STUDENT = "CRA/2026/001";
const EXAM_KEYS = ["exam", "questions", "responses", "time", "result"];

let server;
let desktop;
before(async () => {
  server = await startReferenceServer({ port: EXAM_SERVER_PORT });
  desktop = makeHostEnvironment();
});
after(async () => {
  await server?.stop();
  desktop?.remove();
});

async function openHost() {
  const earlier = new Set(hostProcesses());
  const driver = await startDriver(desktop.env);
  const page = await newSession(driver, hostBinary);
  const [pid] = hostProcesses().filter((p) => !earlier.has(p));
  await waitFor("the app page", () => page.executeScript("return location.origin === 'cbt://localhost' && document.readyState === 'complete'"));
  return { driver, page, pid, steps: driverSteps(page) };
}

async function endHost(host) {
  if (host.pid && hostProcesses().includes(host.pid)) process.kill(host.pid, "SIGTERM");
  await waitFor("the host to end", () => !hostProcesses().includes(host.pid));
  await host.driver.stop();
}

const examSection = (page) =>
  page.executeScript("return Object.fromEntries(arguments[0].map((k) => [k, localStorage.getItem(k)]));", EXAM_KEYS);

async function serverSession() {
  const { token, student } = await signIn(server.url, STUDENT);
  return (
    await graphql(
      server.url,
      "query($t: ID!, $s: ID!) { existingSession(examType: $t, student: $s) { status responses { id answer } } }",
      { t: "type-paper-1", s: student.id },
      token,
    )
  ).existingSession;
}

const clickText = async (host, text) => host.steps.click(await host.steps.xpath(`//button[normalize-space()='${text}']`));

/** Picks the option reading `text` and waits for the pallet to count it. */
async function choose(host, text) {
  const answered = await host.page.executeScript("return document.querySelectorAll('.pallet-cell.answered').length");
  await host.steps.click(await host.steps.xpath(`//div[contains(@class, 'question-options')]//label[normalize-space()='${text}']`));
  await waitFor("the answer", () => host.page.executeScript("return document.querySelectorAll('.pallet-cell.answered').length === arguments[0]", answered + 1));
}

test("a real exam survives the tutorial and a host ended in the middle of practice", async () => {
  let host = await openHost();
  let before;
  let optionText;
  try {
    await signInOnScreen(host.page, STUDENT);
    await enterPaperOnScreen(host.page, "Paper 1");
    optionText = await host.page.executeScript("return document.querySelector('.question-options input[type=radio]').value");
    await host.steps.click(await host.steps.css(".question-options .cbt-radio label"));
    await waitFor("the server to hold the answer", async () => (await serverSession()).responses.some((r) => r.answer === optionText), {
      timeout: 20000,
      interval: 500,
    });
    // Later the student is back on the dashboard (as after a restart) and opens the tutorial.
    await host.page.get("cbt://localhost/dashboard");
    await waitFor("the dashboard", () => host.page.executeScript("return !!document.querySelector('.prep-tutorial')"));
    before = await examSection(host.page);
    assert.match(before.exam, /"sessionId"/);

    await host.steps.click(await host.steps.css(".prep-tutorial"));
    await waitFor("the tutorial", () =>
      host.page.executeScript("return location.pathname === '/exam' && document.querySelector('.exam-header')?.textContent.includes('Practice Exam')"),
    );
    await choose(host, "The countdown timer starts immediately");
    await host.steps.click(await host.steps.xpath("//button[normalize-space()='Submit']"));
    await waitFor("the question card", () => host.page.executeScript("return !!document.querySelector('.status-card')"));
    await host.steps.click(await host.steps.css(".status-card .status-main"));
    const score = await waitFor("the practice result", () =>
      host.page.executeScript("return location.pathname === '/practice-result' && document.querySelector('.practice-score')?.textContent"),
    );
    assert.equal(score, "33%");

    // Another go, and the host ends half-way through it.
    await clickText(host, "Try practice again");
    await waitFor("a fresh tutorial", () =>
      host.page.executeScript("return location.pathname === '/exam' && document.querySelectorAll('.pallet-cell.answered').length === 0"),
    );
    await choose(host, "The countdown timer starts immediately");
    assert.notEqual(await host.page.executeScript("return localStorage.getItem('examBackupBeforePractice')"), null);
  } finally {
    await endHost(host);
  }

  host = await openHost();
  try {
    await host.page.get("cbt://localhost/");
    await signInOnScreen(host.page, STUDENT);
    await waitFor("the real exam to be back", () => host.page.executeScript("return localStorage.getItem('examBackupBeforePractice') === null"));
    assert.deepEqual(await examSection(host.page), before);
    const session = await serverSession();
    assert.equal(session.status, "ACTIVE");
    assert.ok(session.responses.some((r) => r.answer === optionText));
  } finally {
    await endHost(host);
  }
});
