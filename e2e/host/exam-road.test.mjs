// The exam road (e2e/lib/examRoad.mjs) in the host's own WebKit window, driven by WebKit's
// WebDriver (through selenium-webdriver) against the reference server: the same scenario the browser suite walks in Chromium.
// Its clipboard is the X display's: text put there by another program (xclip), read back by one.
// The packed UI talks to 127.0.0.1:4000, where a recording pass-through forwards to the server.
import { mkdirSync } from "node:fs";
import { after, before, test } from "node:test";
import { seleniumDriver } from "../lib/driver.mjs";
import { walkExamRoad, walkFullscreenPaper, walkInvigilatedPaper, walkOpenPaper } from "../lib/examRoad.mjs";
import { invigilate } from "../lib/invigilator.mjs";
import { OPEN_PAPER, startReferenceServer } from "../lib/referenceServer.mjs";
import { SHOTS } from "../lib/testRig.mjs";
import { hostBinary, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { startRecordingProxy } from "./lib/recordingProxy.mjs";
import { endSession, freePort, newSession, startDriver } from "./lib/webdriver.mjs";

const EXAM_SERVER_PORT = 4000; // the address the packed UI was built for

let server;
let proxy;
let desktop;
let driver;
let session;

before(async () => {
  mkdirSync(SHOTS, { recursive: true });
  const upstreamPort = await freePort();
  proxy = await startRecordingProxy({ port: EXAM_SERVER_PORT, upstreamPort });
  server = await startReferenceServer({ port: upstreamPort, openPaper: true });
  desktop = makeHostEnvironment();
  driver = await startDriver(desktop.env);
  session = await newSession(driver, hostBinary);
});

let page; // the road's driver; closed to end the clipboard's owner it may have started

after(async () => {
  page?.close();
  await endSession(session);
  await driver?.stop();
  await proxy?.close();
  await server?.stop();
  desktop?.remove();
});

// A fresh start of the host on the same computer: the student of the test before is gone.
async function freshStart() {
  await endSession(session);
  session = await newSession(driver, hostBinary);
  page.useSession(session);
  await page.waitFor("the app", "return location.origin === 'cbt://localhost' && document.readyState === 'complete'");
  await page.eval("localStorage.clear(); window.__storageCleared = true; return true");
  await page.navigate("cbt://localhost/");
  // The document loaded after the clear, not the one before it.
  await page.waitFor("the app loaded afresh", "return !window.__storageCleared && document.readyState === 'complete'");
}

test("walks the exam road from sign-in to the result's review in the host window", async () => {
  page = seleniumDriver(session);
  const figures = await walkExamRoad(page, {
    serverUrl: server.url,
    shot: (name) => `${SHOTS}road-webkit-${name}.png`,
    start: () => page.navigate("cbt://localhost/"),
  });
  console.log(JSON.stringify(figures, null, 1));
});

test("walks Paper 2 under an invigilator, over a restart of the host, to the invigilator's hand-in", async () => {
  page?.close();
  page = seleniumDriver(session);
  const figures = await walkInvigilatedPaper(page, {
    serverUrl: server.url,
    shot: (name) => `${SHOTS}road-webkit-${name}.png`,
    start: freshStart,
    // The window closed (the host saves first) and the host started again on the same profile.
    restart: async () => {
      await endSession(session);
      session = await newSession(driver, hostBinary);
      page.useSession(session);
      // The host opens the app by itself, as it does for a student.
      await page.waitFor("the app", "return location.origin === 'cbt://localhost' && document.readyState === 'complete'");
    },
    invigilate: (sessionId, action, body) => invigilate(server.url, sessionId, action, body),
  });
  console.log(JSON.stringify(figures, null, 1));
});

test("pastes text copied in another program into an essay and copies out of it where the paper allows", async () => {
  page?.close();
  page = seleniumDriver(session);
  await walkOpenPaper(page, {
    ...OPEN_PAPER,
    serverUrl: server.url,
    shot: (name) => `${SHOTS}road-webkit-${name}.png`,
    start: freshStart,
  });
});

test("takes the fullscreen paper in the host's full-screen window: Escape counts no violation", async () => {
  page?.close();
  page = seleniumDriver(session);
  await walkFullscreenPaper(page, {
    serverUrl: server.url,
    shot: (name) => `${SHOTS}road-webkit-${name}.png`,
    start: freshStart,
  });
});
