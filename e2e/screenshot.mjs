// Takes a screenshot of one route of the built UI.
// Usage: node e2e/screenshot.mjs <route> [--out file.png] [--width 1280] [--height 800]
//        [--storage '{"token":"t","student":"{}"}'] [--base http://127.0.0.1:PORT]
// Without --base the build in ui/dist is served for the shot.
import { mkdirSync } from "node:fs";
import { dirname } from "node:path";
import { parseArgs } from "node:util";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { startStaticServer } from "./lib/staticServer.mjs";

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    out: { type: "string" },
    width: { type: "string", default: "1280" },
    height: { type: "string", default: "800" },
    storage: { type: "string" },
    base: { type: "string" },
  },
});

const route = positionals[0] ?? "/";
const out = values.out ?? new URL(`screenshots/${route.replace(/\W+/g, "_") || "root"}.png`, import.meta.url).pathname;
const server = values.base ? null : await startStaticServer();
const base = values.base ?? server.url;
const browser = await launchBrowser();
try {
  const storage = values.storage ? JSON.parse(values.storage) : undefined;
  const { page } = await openPage(browser, {
    width: Number(values.width),
    height: Number(values.height),
    storage,
    origin: new URL(base).origin,
  });
  await page.goto(base + route);
  await page.waitForLoadState("networkidle").catch(() => {});
  await page.evaluate(() => document.fonts.ready);
  mkdirSync(dirname(out), { recursive: true });
  await page.screenshot({ path: out });
  console.log(`screenshot of ${route} written to ${out}`);
} finally {
  await browser.close();
  await server?.close();
}
