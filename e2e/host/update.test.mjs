// The whole self-update road in the real window: an installed copy of the test host (1.0.2) finds
// a newer release on the loopback HTTPS release server, the student clicks "Update Now", the card
// shows the download's progress, the host verifies the minisign signature, replaces its own
// executable and restarts into the new version (1.0.3), which announces itself by checking again.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";
import { startReleaseServer } from "../../host/tests/update/release_server.mjs";
import { hostBinary, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { By } from "selenium-webdriver";
import { endSession, newSession, sleep, startDriver, waitFor } from "./lib/webdriver.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const nextBinary = process.env.CBT_TEST_HOST_NEXT ?? path.join(root, "build/host/tav-cbt-automation-next");
const fixtures = path.join(root, "host/tests/fixtures/update");
// The test build checks this port; it is fixed when the host is built.
const releasePort = Number(process.env.CBT_TEST_UPDATE_PORT || 4519);

const desktop = makeHostEnvironment();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "cbt-update-road-"));
after(() => {
  desktop.remove();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// Processes whose executable is the file at `file` (an old one, replaced, reads "(deleted)").
function processesOf(file) {
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`).startsWith(file)) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

test("Update Now downloads with progress, verifies, replaces the executable and restarts into the new version", async () => {
  const installed = path.join(scratch, "installed", "tav-cbt");
  fs.mkdirSync(path.dirname(installed));
  fs.copyFileSync(hostBinary, installed);
  fs.chmodSync(installed, 0o755);

  const releaseFolder = path.join(scratch, "release");
  fs.mkdirSync(releaseFolder);
  const download = path.join(releaseFolder, "tav-cbt-linux-x86_64");
  fs.copyFileSync(nextBinary, download);
  execFileSync("minisign", ["-S", "-s", path.join(fixtures, "release.key"), "-m", download, "-t", "file:tav-cbt-linux-x86_64"]);
  const signature = fs.readFileSync(`${download}.minisig`).toString("base64");
  fs.writeFileSync(
    path.join(releaseFolder, "latest.json"),
    JSON.stringify({
      version: "1.0.3",
      notes: "Faster start-up.",
      pub_date: "2026-12-01T09:30:00Z",
      platforms: { "linux-x86_64-appimage": { url: `https://127.0.0.1:${releasePort}/slow/tav-cbt-linux-x86_64`, signature } },
    }),
  );

  const requests = [];
  const server = await startReleaseServer({ folder: releaseFolder, port: releasePort, onRequest: (seen) => requests.push(seen) }).catch((error) => {
    throw new Error(`the release server could not listen on ${releasePort} (${error.code}): stop what listens there or build the test host for another CBT_TEST_UPDATE_PORT`);
  });
  const driver = await startDriver(desktop.env);
  let restarted = [];
  try {
    const page = await newSession(driver, installed);
    const [first] = await waitFor("the installed host", () => {
      const running = processesOf(installed);
      return running.length ? running : null;
    });

    await waitFor("the update card", () => page.executeScript("return document.querySelector('.update-notice__title')?.textContent === 'Update v1.0.3 available'"), { timeout: 30000 });
    assert.equal(await page.executeScript("return document.querySelector('.update-notice__notes')?.textContent"), "Faster start-up.");
    const check = requests.find((r) => r.path === "/files/latest.json");
    assert.equal(check.userAgent, "TAV-CBT/1.0.2 (linux-x86_64)");
    assert.equal(check.accept, "application/json");

    // Every percentage the card shows while downloading.
    await page.executeScript(`
      window.__percentSeen = [];
      new MutationObserver(() => {
        const text = document.querySelector('.update-notice__percent')?.textContent;
        if (text && window.__percentSeen.at(-1) !== text) window.__percentSeen.push(text);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    `);
    await page.findElement(By.css(".update-notice__primary")).click();
    await waitFor("the download to show progress", () => page.executeScript("const t = document.querySelector('.update-notice__percent')?.textContent; return t && t !== '0%' && t !== '100%'"), { timeout: 20000 });
    fs.mkdirSync(path.join(root, "e2e/screenshots"), { recursive: true });
    fs.writeFileSync(path.join(root, "e2e/screenshots/host-update-downloading.png"), Buffer.from(await page.takeScreenshot(), "base64"));
    const seen = await waitFor("the last percentage", async () => {
      const percents = await page.executeScript("return window.__percentSeen").catch(() => null);
      return percents?.at(-1) === "100%" ? percents : null;
    }, { timeout: 20000 }).catch(() => null);

    restarted = await waitFor("the new version to start", () => {
      const now = processesOf(installed).filter((pid) => pid !== first);
      return now.length ? now : null;
    }, { timeout: 30000 });
    await waitFor("the old version to end", () => !processesOf(installed).includes(first), { timeout: 10000 });
    const again = await waitFor("the new version's own check", () =>
      requests.find((r) => r.path === "/files/latest.json" && r.userAgent === "TAV-CBT/1.0.3 (linux-x86_64)"),
    { timeout: 30000 });
    assert.ok(again);

    assert.ok(fs.readFileSync(installed).equals(fs.readFileSync(nextBinary)), "the installed file is the new release");
    assert.ok(fs.statSync(installed).mode & 0o100, "and it is executable");
    assert.deepEqual(fs.readdirSync(path.dirname(installed)), ["tav-cbt"], "nothing is left beside it");
    const downloads = requests.filter((r) => r.path.startsWith("/slow/"));
    assert.equal(downloads.length, 1);
    assert.equal(downloads[0].accept, "application/octet-stream");
    // The card counted up through the download; the page may be gone before it paints 100%.
    if (seen) assert.equal(seen.at(-1), "100%");
    await endSession(page);
  } finally {
    for (const pid of [...restarted, ...processesOf(installed)]) {
      try {
        process.kill(pid, "SIGTERM");
      } catch {
        // already gone
      }
    }
    await waitFor("every copy to end", () => processesOf(installed).length === 0, { timeout: 15000 }).catch(() => undefined);
    await driver.stop();
    await server.close();
    await sleep(100);
  }
});
