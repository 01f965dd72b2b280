// plugin:process|restart starts the host again with the same arguments and ends the old one;
// local storage written before is there in the new process.
import assert from "node:assert/strict";
import { after, test } from "node:test";
import { hostBinary, hostProcesses, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { endSession, newSession, startDriver, waitFor } from "./lib/webdriver.mjs";
import { findWindow } from "./lib/windowClose.mjs";

const desktop = makeHostEnvironment();
after(() => desktop.remove());

async function openPage(driver) {
  const page = await newSession(driver, hostBinary);
  await waitFor("the app page", () => page.executeScript("return location.origin === 'cbt://localhost' && document.readyState === 'complete'"));
  return page;
}

test("local storage survives the host's restart", async () => {
  const value = `kept-${Date.now()}`;
  const earlier = new Set(hostProcesses());

  const driver = await startDriver(desktop.env);
  const page = await openPage(driver);
  const [first] = hostProcesses().filter((pid) => !earlier.has(pid));
  assert.ok(first, "the host is running");
  await page.executeScript("localStorage.setItem('hostRestartCheck', arguments[0]);", value);
  // The call never answers: the process ends. It is made just after this script returns, so the
  // driver gets its answer first.
  await page.executeScript("setTimeout(() => window.__CBT_BRIDGE__.invoke('plugin:process|restart'), 200); return true;");

  const [second] = await waitFor("a new host process", () => {
    const now = hostProcesses().filter((pid) => !earlier.has(pid) && pid !== first);
    return now.length ? now : null;
  });
  await waitFor("the old host to end", () => !hostProcesses().includes(first));
  // Once the new host's window is up, end it the way a student closing the window would.
  await waitFor("the new host's window", () => findWindow("TAV CBT", second));
  process.kill(second, "SIGTERM");
  await waitFor("the new host to end", () => !hostProcesses().includes(second));
  await endSession(page);
  await driver.stop();

  const checker = await startDriver(desktop.env);
  try {
    const reopened = await openPage(checker);
    assert.equal(await reopened.executeScript("return localStorage.getItem('hostRestartCheck');"), value);
    await endSession(reopened);
  } finally {
    await checker.stop();
  }
});
