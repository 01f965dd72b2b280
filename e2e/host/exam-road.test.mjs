// The exam road (e2e/lib/examRoad.mjs) in the host's own WebKit window, driven by WebKit's
// WebDriver against the reference server: the same scenario the browser suite walks in Chromium.
// The packed UI talks to 127.0.0.1:4000, where a recording pass-through forwards to the server.
import { after, before, test } from "node:test";
import { webDriver } from "../lib/driver.mjs";
import { walkExamRoad } from "../lib/examRoad.mjs";
import { startReferenceServer } from "../lib/referenceServer.mjs";
import { SHOTS } from "../lib/testRig.mjs";
import { hostBinary, makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { startRecordingProxy } from "./lib/recordingProxy.mjs";
import { freePort, newSession, startDriver } from "./lib/webdriver.mjs";

const EXAM_SERVER_PORT = 4000; // the address the packed UI was built for

let server;
let proxy;
let desktop;
let driver;
let session;

before(async () => {
  const upstreamPort = await freePort();
  proxy = await startRecordingProxy({ port: EXAM_SERVER_PORT, upstreamPort });
  server = await startReferenceServer({ port: upstreamPort });
  desktop = makeHostEnvironment();
  driver = await startDriver(desktop.env);
  session = await newSession(driver, hostBinary);
});

after(async () => {
  await session?.delete();
  await driver?.stop();
  await proxy?.close();
  await server?.stop();
  desktop?.remove();
});

test("walks the exam road from sign-in to the result's review in the host window", async () => {
  const page = webDriver(`${driver.base}/session/${session.id}`);
  const figures = await walkExamRoad(page, {
    serverUrl: server.url,
    shot: (name) => `${SHOTS}road-webkit-${name}.png`,
    start: () => page.navigate("cbt://localhost/"),
  });
  console.log(JSON.stringify(figures, null, 1));
});
