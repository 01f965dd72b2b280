// The exam road (examRoad.mjs) in Chromium against the reference server, at the window size of
// the students' screens. The same road runs in the host's WebKit window (e2e/host/exam-road.test.mjs).
import { it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { playwrightDriver } from "../lib/driver.mjs";
import { walkExamRoad, walkFullscreenPaper, walkInvigilatedPaper, walkOpenPaper } from "../lib/examRoad.mjs";
import { invigilate } from "../lib/invigilator.mjs";
import { OPEN_PAPER } from "../lib/referenceServer.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig({ openPaper: true });

it("walks the exam road from sign-in to the result's review", async () => {
  const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
  try {
    const figures = await walkExamRoad(playwrightDriver(page), {
      serverUrl: rig.server.url,
      shot: (name) => `${SHOTS}road-chromium-${name}.png`,
      start: () => page.goto(rig.app.url + "/"),
    });
    console.log(JSON.stringify(figures, null, 1));
  } finally {
    await context.close();
  }
});

it("walks Paper 2 under an invigilator, over a restart, to the invigilator's hand-in", async () => {
  const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
  try {
    const driver = playwrightDriver(page);
    const figures = await walkInvigilatedPaper(driver, {
      serverUrl: rig.server.url,
      shot: (name) => `${SHOTS}road-chromium-${name}.png`,
      start: () => page.goto(rig.app.url + "/"),
      // The window closed and opened again: a new page of the same browser profile.
      restart: async () => {
        const pages = context.pages();
        const next = await context.newPage();
        for (const open of pages) await open.close({ runBeforeUnload: true });
        driver.usePage(next);
        await next.goto(rig.app.url + "/");
      },
      invigilate: (sessionId, action, body) => invigilate(rig.server.url, sessionId, action, body),
    });
    console.log(JSON.stringify(figures, null, 1));
  } finally {
    await context.close();
  }
});

it("pastes into an essay with Ctrl+V and Shift+Insert and copies out of it where the paper allows", async () => {
  const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
  try {
    await walkOpenPaper(playwrightDriver(page), {
      ...OPEN_PAPER,
      serverUrl: rig.server.url,
      shot: (name) => `${SHOTS}road-chromium-${name}.png`,
      start: () => page.goto(rig.app.url + "/"),
    });
  } finally {
    await context.close();
  }
});

it("takes the fullscreen paper: Escape at the keyboard reaches the page and counts no violation", async () => {
  const { context, page } = await openPage(rig.browser, { width: 1366, height: 768 });
  try {
    await walkFullscreenPaper(playwrightDriver(page), {
      serverUrl: rig.server.url,
      shot: (name) => `${SHOTS}road-chromium-${name}.png`,
      start: () => page.goto(rig.app.url + "/"),
    });
  } finally {
    await context.close();
  }
});
