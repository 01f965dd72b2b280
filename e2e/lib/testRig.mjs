// What most browser test files share: a reference server, the static server of the UI test build
// and a Chromium, started before the file's tests and ended after them. The fields are filled in
// by then; a test that restarts the server assigns `rig.server` again.
import { after, before } from "node:test";
import { launchBrowser } from "./browser.mjs";
import { startReferenceServer } from "./referenceServer.mjs";
import { startStaticServer } from "./staticServer.mjs";

export function useTestRig({ dbFile } = {}) {
  const rig = { server: null, app: null, browser: null };
  before(async () => {
    rig.server = await startReferenceServer({ dbFile });
    rig.app = await startStaticServer();
    rig.browser = await launchBrowser();
  });
  after(async () => {
    await rig.browser?.close();
    await rig.app?.close();
    await rig.server?.stop();
  });
  return rig;
}
