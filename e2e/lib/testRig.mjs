// What every browser test file shares: a Chromium and what it looks at (the reference server, the
// static server of the UI test build, the gallery build), started before the file's tests and
// ended after them. The fields are filled in by then; a test that restarts the server assigns
// `rig.server` again.
//
// `server`: start the reference server on the UI's test port (default); `dbFile` keeps its data in
// that file; `openPaper` adds the test school whose paper allows copy and paste. `app`: serve the UI test build (default). `gallery`: serve the gallery build of single
// components. A file's own top-level `before` starts at once beside this one (the test runner does
// not wait between them), so one that needs the rig awaits `rig.ready` first.
import { mkdirSync } from "node:fs";
import { after, before } from "node:test";
import { launchBrowser } from "./browser.mjs";
import { startReferenceServer } from "./referenceServer.mjs";
import { startStaticServer } from "./staticServer.mjs";

export const SHOTS = new URL("../screenshots/", import.meta.url).pathname;
export const GALLERY = new URL("../../ui/dist-gallery/", import.meta.url).pathname;

export function useTestRig({ server = true, dbFile, openPaper = false, app = true, gallery = false } = {}) {
  const rig = { server: null, app: null, gallery: null, browser: null, ready: null };
  let settle;
  rig.ready = new Promise((resolve, reject) => (settle = { resolve, reject }));
  rig.ready.catch(() => {}); // the hook's own failure is what gets reported
  before(async () => {
    try {
      mkdirSync(SHOTS, { recursive: true });
      if (server) rig.server = await startReferenceServer({ dbFile, openPaper });
      if (app) rig.app = await startStaticServer();
      if (gallery) rig.gallery = await startStaticServer(GALLERY);
      rig.browser = await launchBrowser();
      settle.resolve(rig);
    } catch (error) {
      settle.reject(error);
      throw error;
    }
  });
  after(async () => {
    await rig.browser?.close();
    await rig.gallery?.close();
    await rig.app?.close();
    await rig.server?.stop();
  });
  return rig;
}
