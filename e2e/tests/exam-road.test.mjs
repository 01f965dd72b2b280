// The exam road (examRoad.mjs) in Chromium against the reference server, at the window size of
// the students' screens. The same road runs in the host's WebKit window (e2e/host/exam-road.test.mjs).
import { it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { playwrightDriver } from "../lib/driver.mjs";
import { walkExamRoad } from "../lib/examRoad.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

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
