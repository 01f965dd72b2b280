// The exam road (examRoad.mjs) in Chromium against the reference server, at the window size of
// the students' screens. The same road runs in the host's WebKit window (e2e/host/exam-road.test.mjs).
import { it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { playwrightDriver } from "../lib/driver.mjs";
import { walkExamRoad } from "../lib/examRoad.mjs";
import { SHOTS, useTestRig } from "../lib/testRig.mjs";

const rig = useTestRig();

// The road has stopped at the hand-in in both engines now and then (the result screen never came
// within 20 s); until that is understood it runs only when asked for with CBT_EXAM_ROAD=1.
it("walks the exam road from sign-in to the result's review", { skip: process.env.CBT_EXAM_ROAD !== "1" && "CBT_EXAM_ROAD=1 runs it" }, async () => {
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
