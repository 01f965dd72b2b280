// The update card of the real UI build in Chromium, with a stand-in for the desktop host behind
// the host's own bridge script, and the page's clock under the test's control for the six-hourly
// re-check. Screenshots of the card's three states on the sign-in screen.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { installFakeHost, updateRecord } from "../lib/fakeHostBridge.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const SIX_HOURS = "06:00:00";
const NOTES = "Faster saving of written answers.\nThe calculator keeps its history.";
const SIGNATURE_ERROR = "the update's signature does not match its bytes";

const rig = useTestRig({ server: false });

/** The sign-in screen with the host stand-in behind it; `errors` collects the notice's console errors. */
async function openApp(options) {
  const { context, page } = await openPage(rig.browser);
  const errors = [];
  page.on("console", (message) => {
    // Only the notice's own lines: the sign-in screen's requests to the absent exam server fail too.
    if (message.type() === "error" && message.text().startsWith("Update ")) errors.push(message.text());
  });
  const host = await installFakeHost(page, options);
  await page.clock.install();
  await page.goto(rig.app.url + "/");
  await page.locator('[data-screen="Sign in"]').waitFor();
  return { context, page, host, errors };
}

/** What the card shows, or null when nothing is drawn. */
const readCard = (page) =>
  page.evaluate(() => {
    const card = document.querySelector(".update-notice");
    if (!card) return null;
    const text = (selector) => card.querySelector(selector)?.textContent ?? null;
    return {
      title: text(".update-notice__title"),
      notes: text(".update-notice__notes"),
      buttons: [...card.querySelectorAll("button")].map((b) => b.getAttribute("aria-label") ?? b.textContent.trim()),
      percent: text(".update-notice__percent"),
      bar: card.querySelector(".update-notice__fill")?.style.width ?? null,
    };
  });

/** Waits until the card shows `expected`; fails with the difference when it does not in time. */
async function cardBecomes(page, expected) {
  const deadline = Date.now() + 5000;
  let seen = await readCard(page);
  while (!isDeepEqual(seen, expected) && Date.now() < deadline) {
    await sleep(50);
    seen = await readCard(page);
  }
  assert.deepEqual(seen, expected);
}

function isDeepEqual(a, b) {
  try {
    assert.deepEqual(a, b);
    return true;
  } catch {
    return false;
  }
}

/** A screenshot with the pointer off the card, so no button shows its hover colour. */
async function shoot(page, name) {
  await page.mouse.move(0, 0);
  await sleep(300); // the bar's width is animated
  await page.screenshot({ path: SHOTS + name });
}

/** Waits until the host has answered `count` checks and the page has had time to draw them. */
async function checksAnswered(host, count) {
  const deadline = Date.now() + 5000;
  while ((await host.checksSettled()) < count) {
    assert.ok(Date.now() < deadline, `the host answered fewer than ${count} checks`);
    await sleep(50);
  }
  await sleep(250);
}

const offer = (version, notes = null) => ({
  title: `Update v${version} available`,
  notes,
  buttons: ["Dismiss", "Later", "Update Now"],
  percent: null,
  bar: null,
});
const downloading = (version, percent) => ({ title: `Update v${version} available`, notes: null, buttons: [], percent: `${percent}%`, bar: `${percent}%` });
const ready = { title: "Update ready", notes: null, buttons: ["Restart Now"], percent: null, bar: null };

describe("checking", () => {
  it("without the host marker makes no check and shows nothing, even with a bridge on the page", async () => {
    const { context, page } = await openApp({ marker: false, checks: [{ value: updateRecord("1.0.3") }] });
    try {
      assert.deepEqual(await page.evaluate(() => [typeof window.__CBT_HOST__, typeof window.__CBT_BRIDGE__?.invoke]), ["undefined", "function"]);
      await sleep(500);
      await page.clock.fastForward(SIX_HOURS);
      await sleep(500);
      assert.deepEqual(await page.evaluate(() => window.__fakeHost.calls), []);
      assert.equal(await readCard(page), null);
    } finally {
      await context.close();
    }
  });

  it("a failed check shows nothing and logs it; the check six hours later offers the release", async () => {
    const { context, page, host, errors } = await openApp({
      checks: [{ error: "Could not fetch a valid release JSON from the remote" }, { value: updateRecord("1.0.3") }],
    });
    try {
      await checksAnswered(host, 1);
      assert.equal(await readCard(page), null);
      assert.deepEqual(errors, ["Update check failed: Could not fetch a valid release JSON from the remote"]);
      await page.clock.fastForward(SIX_HOURS);
      await cardBecomes(page, offer("1.0.3"));
    } finally {
      await context.close();
    }
  });
});

describe("offer and dismissal", () => {
  for (const dismissWith of ["Later", "Dismiss"]) {
    it(`"${dismissWith}" hides the release for good; a newer one found later is offered`, async () => {
      const { context, page, host } = await openApp({ checks: [{ value: updateRecord("1.0.3", NOTES) }] });
      try {
        await cardBecomes(page, offer("1.0.3", NOTES));
        if (dismissWith === "Later") {
          // 20px from the bottom and right edges of the 1280x800 window, 320px wide.
          const box = await page.locator(".update-notice").boundingBox();
          assert.deepEqual([box.width, 1280 - (box.x + box.width), 800 - (box.y + box.height)], [320, 20, 20]);
          await shoot(page, "update-card-available.png");
        }

        await page.getByRole("button", { name: dismissWith, exact: true }).click();
        await cardBecomes(page, null);

        await page.clock.fastForward(SIX_HOURS);
        await checksAnswered(host, 2);
        assert.equal(await readCard(page), null, "the dismissed release is offered again");

        await host.setChecks({ value: updateRecord("1.0.4", null, 2) });
        await page.clock.fastForward(SIX_HOURS);
        await cardBecomes(page, offer("1.0.4"));
        // The UI sends the check no arguments.
        assert.deepEqual(await host.calls("plugin:updater|check"), [{}, {}, {}]);
      } finally {
        await context.close();
      }
    });
  }
});

describe("download", () => {
  it("a failed download offers the release again, and the next attempt starts from 0%", async () => {
    const { context, page, host, errors } = await openApp({ checks: [{ value: updateRecord("1.0.3", NOTES) }] });
    try {
      await cardBecomes(page, offer("1.0.3", NOTES));
      await page.getByRole("button", { name: "Update Now" }).click();
      await cardBecomes(page, downloading("1.0.3", 0));
      const [call] = await host.calls("plugin:updater|download_and_install");
      assert.equal(call.rid, 1);
      assert.ok(Number.isInteger(call.onEvent.__cbtChannel), "the download is handed a channel");

      await host.send({ event: "Started", data: { contentLength: 1000 } });
      await host.send({ event: "Progress", data: { chunkLength: 250 } });
      await host.send({ event: "Progress", data: { chunkLength: 400 } });
      await cardBecomes(page, downloading("1.0.3", 65));
      await shoot(page, "update-card-downloading.png");

      // The six-hourly check during the download finds the same release: nothing changes.
      await page.clock.fastForward(SIX_HOURS);
      await checksAnswered(host, 2);
      assert.deepEqual(await readCard(page), downloading("1.0.3", 65));

      await host.send({ event: "Finished" });
      await host.failDownload(SIGNATURE_ERROR);
      await cardBecomes(page, offer("1.0.3", NOTES));
      assert.deepEqual(errors, [`Update download/install failed: ${SIGNATURE_ERROR}`]);

      await page.getByRole("button", { name: "Update Now" }).click();
      await cardBecomes(page, downloading("1.0.3", 0));
      // Bytes are counted from zero again: 100 of 1000 is 10%, not what the first attempt had.
      await host.send({ event: "Started", data: { contentLength: 1000 } });
      await host.send({ event: "Progress", data: { chunkLength: 100 } });
      await cardBecomes(page, downloading("1.0.3", 10));
      await host.send({ event: "Progress", data: { chunkLength: 900 } });
      await host.send({ event: "Finished" });
      await cardBecomes(page, downloading("1.0.3", 100));
      await host.finishDownload();
      await cardBecomes(page, ready);
      await shoot(page, "update-card-ready.png");

      await page.getByRole("button", { name: "Restart Now" }).click();
      for (const deadline = Date.now() + 5000; (await host.calls("plugin:process|restart")).length === 0; await sleep(50)) {
        assert.ok(Date.now() < deadline, "Restart Now did not ask the host to restart");
      }
      assert.equal((await host.calls("plugin:updater|download_and_install")).length, 2);
    } finally {
      await context.close();
    }
  });

  const progressCases = [
    {
      name: "with a size: rounded per cent of the bytes, never over 100",
      contentLength: 1000,
      steps: [
        [{ event: "Progress", data: { chunkLength: 333 } }, 33],
        [{ event: "Progress", data: { chunkLength: 334 } }, 67],
        [{ event: "Progress", data: { chunkLength: 500 } }, 100],
        [{ event: "Finished" }, 100],
      ],
    },
    {
      name: "without a size: 0% until Finished, then 100%",
      contentLength: null,
      steps: [
        [{ event: "Progress", data: { chunkLength: 500 } }, 0],
        [{ event: "Progress", data: { chunkLength: 700 } }, 0],
        [{ event: "Finished" }, 100],
      ],
    },
  ];
  for (const c of progressCases) {
    it(`progress ${c.name}`, async () => {
      const { context, page, host } = await openApp({ checks: [{ value: updateRecord("1.0.3") }] });
      try {
        await cardBecomes(page, offer("1.0.3"));
        await page.getByRole("button", { name: "Update Now" }).click();
        await host.send({ event: "Started", data: { contentLength: c.contentLength } });
        await cardBecomes(page, downloading("1.0.3", 0));
        for (const [event, percent] of c.steps) {
          await host.send(event);
          await cardBecomes(page, downloading("1.0.3", percent));
        }
        // The host's installer takes over without answering: the card is last seen downloading.
        await sleep(300);
        assert.deepEqual(await readCard(page), downloading("1.0.3", 100));
      } finally {
        await context.close();
      }
    });
  }
});
