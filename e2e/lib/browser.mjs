// Debian's Chromium driven by playwright-core; the test tools never download a browser.
import { chromium } from "playwright-core";

const FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium",
    headless: true,
    args: FLAGS,
  });
}

/**
 * Opens a page at `width`x`height` whose local storage holds `storage` before the UI starts.
 * Returns { context, page }; close the context when done.
 */
export async function openPage(browser, { width = 1280, height = 800, storage, origin } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  if (storage && origin) {
    await context.addInitScript(
      ({ entries, origin: wanted }) => {
        if (location.origin !== wanted || sessionStorage.getItem("e2e-seeded")) return;
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
        sessionStorage.setItem("e2e-seeded", "1");
      },
      { entries: storage, origin },
    );
  }
  const page = await context.newPage();
  return { context, page };
}
