// The content view in a real browser: known script-injection markup shown through `RenderHTML`
// runs nothing, and the markup the exam content relies on survives.
//
// Each payload in fixtures/script-injection.json reports itself with xss('<its name>') (a frame of
// another origin posts "xss:<name>"), so a payload that runs leaves its name in the page's `hits`.
// `runsUnsanitised` marks the payloads that do run in this browser when the same markup is placed
// without the sanitiser; the control test proves they are live and the detector sees them.
//
// fixtures/office-paste-injection.json holds office-flavoured clipboard HTML carrying script,
// styles that hide text and references that would load something from elsewhere; each is pasted
// into the answer editor, whose office cleaner and schema must let none of it through.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { before, describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { formulasDrawn } from "../lib/formulas.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const fixture = (name) => JSON.parse(readFileSync(new URL(`../fixtures/${name}`, import.meta.url), "utf8"));
const injections = fixture("script-injection.json");
const kept = fixture("kept-markup.json");
const officePastes = fixture("office-paste-injection.json");

// Long enough for asynchronous payloads (load errors, toggles, animation starts, frames) to fire;
// the control below runs the same wait and sees every live payload fire within it.
const SETTLE_MS = 1000;

const rig = useTestRig({ server: false, app: false, gallery: true });

async function openContentPage() {
  const { context, page } = await openPage(rig.browser);
  await page.goto(`${rig.gallery.url}/sanitiser.html`);
  await page.waitForFunction(() => window.contentPage !== undefined);
  return { context, page };
}

/** Every way a student's pointer or keyboard could set off a handler or a link, on every element. */
function interactWithEverything() {
  for (const element of document.querySelectorAll("#root *")) {
    for (const type of ["mouseover", "mouseenter", "mousedown", "mouseup", "focusin"]) {
      element.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window }));
    }
    element.focus?.();
    element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, view: window }));
  }
}

/** Shows `cases` in a fresh page (sanitised unless told), interacts, waits and returns the reports. */
async function showAndCollect(cases, { sanitised = true } = {}) {
  const { context, page } = await openContentPage();
  try {
    const start = page.url();
    await page.evaluate(
      ({ cases, sanitised }) => (sanitised ? window.contentPage.show(cases) : window.contentPage.showUnsanitised(cases)),
      { cases, sanitised },
    );
    await page.evaluate(interactWithEverything);
    await page.waitForTimeout(SETTLE_MS);
    assert.equal(page.url(), start, "the page must not have been navigated away");
    return { hits: await page.evaluate(() => [...new Set(window.contentPage.hits)]), html: await page.locator("#root").innerHTML() };
  } finally {
    await context.close();
  }
}

describe("script injection through the content view", () => {
  it("control: the live payloads run when the same markup is placed without the sanitiser", async () => {
    const live = injections.filter((c) => c.runsUnsanitised);
    const { hits } = await showAndCollect(live, { sanitised: false });
    assert.deepEqual(hits.sort(), live.map((c) => c.name).sort());
  });

  it(`none of the ${injections.length} payloads runs through RenderHTML`, async () => {
    const { hits, html } = await showAndCollect(injections);
    assert.deepEqual(hits, []);
    // Every case was shown, and what is left carries no handler and no script address.
    for (const { name } of injections) assert.ok(html.includes(`data-case="${name}"`), name);
    assert.doesNotMatch(html, /\son[a-z]+=/i);
    assert.doesNotMatch(html, /javascript:|<script|<iframe|<object|<embed/i);
  });
});

describe("markup the exam content relies on", () => {
  let result;

  before(async () => {
    const { context, page } = await openContentPage();
    try {
      await page.evaluate((cases) => window.contentPage.show(cases), kept);
      // The typesetter arrives after the content is placed; read once every formula with a source is drawn.
      await formulasDrawn(page);
      await page.evaluate(() => document.fonts.ready);
      result = await page.evaluate((cases) => {
        const missing = [];
        for (const { name, selectors } of cases) {
          const section = document.querySelector(`[data-case="${CSS.escape(name)}"]`);
          for (const selector of selectors) if (!section?.querySelector(selector)) missing.push(`${name}: ${selector}`);
        }
        const own = (entry) => entry.name.startsWith(location.origin);
        return {
          missing,
          katexFontsLoaded: [...document.fonts].filter((f) => f.family.startsWith("KaTeX") && f.status === "loaded").map((f) => f.family),
          fontRequests: performance.getEntriesByType("resource").filter((e) => /KaTeX_.*\.woff2$/.test(e.name)).map((e) => own(e)),
        };
      }, kept);
    } finally {
      await context.close();
    }
  });

  it("keeps every listed element and attribute", () => {
    assert.deepEqual(result.missing, []);
  });

  it("draws formulas with the typesetter's fonts from the UI's own files", () => {
    assert.ok(result.katexFontsLoaded.includes("KaTeX_Main"), `loaded: ${result.katexFontsLoaded.join(", ")}`);
    assert.ok(result.fontRequests.length > 0 && result.fontRequests.every(Boolean), "every KaTeX font comes from the page's origin");
  });
});

describe("office HTML pasted into the answer editor", () => {
  const KEPT_STYLES = ["color", "background-color", "font-weight", "font-style", "text-decoration", "text-decoration-line", "text-align", "font-size", "vertical-align"];
  const BAD_MARKUP = /<script|<iframe|<object|<embed|<svg|<link|<style|<base|<meta|javascript:|data:text|\son[a-z]+=|action=|url\(|srcset|background=|remote\.invalid|style="[^"]*(display|visibility|opacity|transparent|rgba\(0, ?0, ?0, ?0\))/i;

  /** Problems with cleaned or reported HTML: bad markup, or a style the answer format cannot hold (tables carry widths). */
  const problems = (name, html) => {
    const found = [];
    if (BAD_MARKUP.test(html)) found.push(`${name}: ${html}`);
    for (const [, style] of html.matchAll(/style="([^"]*)"/g)) {
      for (const declaration of style.split(/;\s*/).filter(Boolean)) {
        const [property, value = ""] = declaration.split(/:\s*/);
        if (!KEPT_STYLES.includes(property) && !/^(min-)?width$/.test(property)) found.push(`${name}: style ${declaration}`);
        if (property === "font-size" && parseFloat(value) < 8) found.push(`${name}: unreadable ${declaration}`);
      }
    }
    return found;
  };

  it(`none of the ${officePastes.length} payloads runs, loads, hides text or survives cleaning`, async () => {
    const { context, page } = await openPage(rig.browser);
    try {
      const requests = [];
      page.on("request", (request) => {
        if (!request.url().startsWith(rig.gallery.url) && !request.url().startsWith("data:")) requests.push(request.url());
      });
      await page.goto(`${rig.gallery.url}/editor.html`);
      await page.locator(".ProseMirror").waitFor();
      await page.evaluate(() => {
        window.hits = [];
        window.xss = (name) => window.hits.push(String(name));
      });
      const found = [];
      for (const [index, { name, html }] of officePastes.entries()) {
        const cleaned = await page.evaluate((h) => window.editorPage.clean(h), html);
        found.push(...problems(`${name} (cleaned)`, cleaned.html));
        // A fresh document per payload (a value differing from the last one replaces the content).
        await page.evaluate((n) => window.editorPage.setValue(`<p>start ${n}</p>`), index);
        await page.evaluate((h) => {
          const data = new DataTransfer();
          data.setData("text/html", h);
          document.querySelector(".ProseMirror").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
        }, html);
        found.push(...problems(`${name} (answer)`, (await page.evaluate(() => window.editorPage.value)) ?? ""));
        // Only the pasted content: the toolbar's own buttons would change the document.
        await page.evaluate(() => {
          for (const element of document.querySelectorAll(".ProseMirror *")) {
            for (const type of ["mouseover", "mouseenter", "mousedown", "mouseup", "focusin", "click"]) {
              element.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window }));
            }
          }
        });
      }
      await page.waitForTimeout(SETTLE_MS);
      assert.deepEqual(found, []);
      assert.deepEqual(await page.evaluate(() => window.hits), []);
      assert.deepEqual(requests, [], "nothing was fetched from elsewhere");
      // The pastes did arrive: the last one added its text to the fresh document.
      assert.equal(await page.evaluate(() => window.editorPage.value), `<p>start ${officePastes.length - 1}x</p>`);
    } finally {
      await context.close();
    }
  });
});
