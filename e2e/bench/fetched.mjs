// What the page fetches, per build: for the sign-in screen by its first contentful paint and once
// the page has settled, and for the exam screen on the big paper by the time it is shown. Byte
// counts are the decoded bodies, so they do not depend on the computer's load; the paint time
// beside them does.
//
//   node e2e/bench/fetched.mjs [build ...]     each build is a folder of the built UI (default: the test build)
import { loadavg } from "node:os";
import { resolve } from "node:path";
import { launchBrowser } from "../lib/browser.mjs";
import { openExamScreen, seedBigPaper } from "../lib/bigPaper.mjs";
import { startStaticServer, UI_DIST } from "../lib/staticServer.mjs";

const builds = process.argv.slice(2).map((dir) => resolve(dir) + "/");
if (builds.length === 0) builds.push(UI_DIST);

const kindOf = (name) =>
  /\.js$/.test(name) ? "script" : /\.css$/.test(name) ? "style" : /\.(woff2?|ttf)$/.test(name) ? "font" : /\.(png|ico|svg|jpe?g)$/.test(name) ? "image" : "other";

/** The page's resources of the app's own origin, summed by kind; only those done by `until` ms when given. */
function summed(entries, until = Infinity) {
  const totals = {};
  for (const e of entries) {
    if (e.responseEnd > until) continue;
    const kind = kindOf(e.name);
    totals[kind] ??= { files: 0, bytes: 0 };
    totals[kind].files += 1;
    totals[kind].bytes += e.size;
  }
  return totals;
}

const readEntries = (page, origin) =>
  page.evaluate((origin) => {
    const paint = performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? null;
    const entries = performance
      .getEntriesByType("resource")
      .filter((r) => r.name.startsWith(origin))
      .map((r) => ({ name: new URL(r.name).pathname, responseEnd: r.responseEnd, size: r.decodedBodySize }));
    return { paint, entries };
  }, origin);

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const line = (label, totals) =>
  `    ${label.padEnd(34)}` +
  ["script", "style", "font", "image"].map((k) => `${k} ${totals[k]?.files ?? 0} / ${kb(totals[k]?.bytes ?? 0)}`.padEnd(24)).join("");

const browser = await launchBrowser();
try {
  for (const build of builds) {
    const app = await startStaticServer(build);
    console.log(`${build} (load average ${loadavg().map((n) => n.toFixed(2)).join(" ")})`);

    const signIn = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await signIn.newPage();
    await page.goto(app.url + "/");
    await page.locator("#studentId").waitFor();
    await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0);
    const atPaint = await readEntries(page, app.url);
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(1000);
    const settled = await readEntries(page, app.url);
    console.log(`  sign-in screen, first contentful paint at ${Math.round(atPaint.paint)} ms (a busy computer: a rough figure)`);
    console.log(line("fetched by the first paint", summed(atPaint.entries, atPaint.paint)));
    console.log(line("fetched once settled", summed(settled.entries)));
    console.log(`    scripts once settled: ${settled.entries.filter((e) => e.name.endsWith(".js")).map((e) => `${e.name.split("/").pop()} ${kb(e.size)}`).join(", ")}`);
    await signIn.close();

    const exam = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await seedBigPaper(exam);
    const examPage = await exam.newPage();
    await openExamScreen(examPage, app.url);
    const shown = await readEntries(examPage, app.url);
    console.log("  exam screen on the big paper, by the time it is shown:");
    console.log(line("fetched", summed(shown.entries)));
    console.log(`    scripts: ${shown.entries.filter((e) => e.name.endsWith(".js")).map((e) => `${e.name.split("/").pop()} ${kb(e.size)}`).join(", ")}`);
    await exam.close();
    await app.close();
  }
} finally {
  await browser.close();
}
