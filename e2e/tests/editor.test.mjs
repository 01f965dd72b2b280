// The answer editor in a real browser: the answer HTML it reports for what a student types and
// clicks, the value round trip with an owner that echoes every report back, paste rules, formulas.
// The gallery page mounts `TextEditor` under a store; `editorPage.value` is the last report.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";
import { openPage } from "../lib/browser.mjs";
import { useTestRig } from "../lib/testRig.mjs";

const SCREENSHOTS = new URL("../screenshots/", import.meta.url).pathname;
const PASTE_FIXTURES = new URL("../../ui/tests/fixtures/paste/", import.meta.url);
const LOST_TAIL = "couldn't be pasted. Add pictures with the image button and retype equations with the maths button.";

/** Office clipboard HTML (see the fixtures' folder) and the answer HTML a paste of it gives. */
const OFFICE_PASTES = [
  // The first paragraph joins the one the cursor is in, so its centring gives way to that one's.
  {
    file: "homework.libreoffice.html",
    expected: '<p><span style="font-size: 21.333333333333332px">Photosynthesis</span></p><p>Plants make <strong>glucose</strong> from <span style="color: #c00000">carbon dioxide</span> and <em>water</em>; the <span style="background-color: #ffff00">key</span> products are C<sub>6</sub>H<sub>12</sub>O<sub>6</sub> and 10<sup>3</sup> joules.</p><ul><li><p>Light stage</p><ul><li><p>water is split</p></li><li><p>oxygen is released</p></li></ul></li><li><p>Dark stage</p></li></ul><ol><li><p>Collect the gas</p><ol type="a"><li><p>count the bubbles</p></li></ol></li><li><p>Repeat in the dark</p></li></ol><p style="text-align: right">Signed: A. Student</p><p style="text-align: justify">The rate rises with light until another factor limits it.</p><p>Leaf: and the equation .</p>',
    notice: `2 pictures or equations from Word ${LOST_TAIL}`,
  },
  {
    file: "word-homework.html",
    expected: '<h2 style="text-align: center"><span style="font-size: 24px">Photosynthesis</span></h2><p style="text-align: justify">Plants make <strong>glucose</strong> from <span style="color: #C00000">carbon dioxide</span> and <em>water</em>; the <span style="background-color: yellow">key</span> products are C<sub>6</sub>H<sub>12</sub>O<sub>6</sub> and 10<sup>3</sup> joules.</p><ul><li><p>Light stage</p><ul><li><p>water is split</p></li><li><p>oxygen is <span style="font-size: 18.666666666666668px">released</span></p></li></ul></li><li><p>Dark stage</p></li></ul><p></p><ol><li><p>Collect the gas</p><ol><li><p>count the bubbles</p></li></ol></li><li><p>Repeat in the dark</p></li></ol><p style="text-align: right">Signed: A. Student</p><p>Leaf: and the equation .</p><ol><li><p>older Word numbering</p></li></ol><p></p>',
    notice: `2 pictures or equations from Word ${LOST_TAIL}`,
  },
  // The picture from the web goes without a word: only pictures left on the computer are counted.
  {
    file: "docs-homework.html",
    expected: '<p><span style="font-size: 24px"><strong>Photosynthesis</strong></span></p><p>Plants make <strong>glucose</strong><span style="color: #cc0000"> from carbon dioxide</span><span style="background-color: #ffff00"> key</span> and C<sub>6</sub><u>H</u></p><ul><li><p>Light stage</p><ul><li><p>water is split</p></li></ul></li></ul><p style="text-align: right">Leaf:</p><p><br></p>',
    notice: null,
  },
];

const rig = useTestRig({ server: false, app: false, gallery: true });

/**
 * Opens the editor page (optionally with a starting value, or an owner that echoes each report
 * `echoDelay` milliseconds late), focused at the end of the document.
 */
async function openEditor(t, { value, echoDelay, width = 1100, height = 760 } = {}) {
  const { context, page } = await openPage(rig.browser, { width, height });
  t.after(() => context.close());
  const query = new URLSearchParams();
  if (value !== undefined) query.set("value", value);
  if (echoDelay !== undefined) query.set("echoDelay", String(echoDelay));
  await page.goto(`${rig.gallery.url}/editor.html?${query}`);
  await page.locator(".ProseMirror").waitFor();
  // A press in the editing area's padding gives the editor the focus.
  await page.locator(".rte-body").click({ position: { x: 4, y: 4 } });
  // The editor takes the focus a moment after the press; keys pressed before then go elsewhere.
  await page.waitForFunction(() => document.activeElement?.classList.contains("ProseMirror"));
  await page.keyboard.press("Control+End");
  return page;
}

const reported = (page) => page.evaluate(() => window.editorPage.value);
const reportCount = (page) => page.evaluate(() => window.editorPage.reports.length);
const button = (page, title) => page.locator(`.rte-bar [title="${title}"]`);
/** Waits until the toolbar button `title` shows itself pressed or not (fails after two seconds). */
const pressed = (page, title, on) => page.locator(`.rte-bar [title="${title}"][aria-pressed="${on}"]`).waitFor({ timeout: 2000 });
/** Presses a toolbar button the way a mouse does: it acts on mouse-down. */
const press = (page, title) => button(page, title).click();

async function selectBack(page, count) {
  for (let i = 0; i < count; i++) await page.keyboard.press("Shift+ArrowLeft");
}

async function clearAll(page) {
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Backspace");
}

describe("answer HTML", () => {
  it("typing a word and deleting it again reports <p></p>, one report per keystroke", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("word");
    assert.equal(await reported(page), "<p>word</p>");
    for (let i = 0; i < 4; i++) await page.keyboard.press("Backspace");
    assert.equal(await reported(page), "<p></p>");
    assert.equal(await reportCount(page), 8);
  });

  it("TeX between double dollar signs becomes an inline formula, between triple ones on its own a block formula", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("Area is $$x^2$$ here");
    assert.equal(await reported(page), '<p>Area is <span data-latex="x^2" data-type="inline-math"></span> here</p>');
    await page.keyboard.press("Enter");
    await page.keyboard.type("$$$\\frac{1}{2}$$$");
    assert.equal(
      await reported(page),
      '<p>Area is <span data-latex="x^2" data-type="inline-math"></span> here</p><div data-latex="\\frac{1}{2}" data-type="block-math"></div><p></p>',
    );
    // Both are typeset inside the editor; the dollar signs are gone from the text.
    assert.equal(await page.locator(".ProseMirror .katex").count(), 2);
    assert.doesNotMatch(await page.locator(".ProseMirror").innerText(), /\$/);
  });

  it("a third dollar sign in front keeps double-dollar text as typed", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("cost $$$5$$ each");
    assert.equal(await reported(page), "<p>cost $$$5$$ each</p>");
  });

  it("a document ending with a table reports an empty paragraph after it; the cursor starts in the first cell", async (t) => {
    const page = await openEditor(t);
    await press(page, "Insert table");
    await page.keyboard.type("h");
    const header = "<tr><th><p>h</p></th><th><p></p></th><th><p></p></th></tr>";
    const row = "<tr><td><p></p></td><td><p></p></td><td><p></p></td></tr>";
    const cols = '<col style="min-width: 25px">'.repeat(3);
    assert.equal(
      await reported(page),
      `<table style="min-width: 75px"><colgroup>${cols}</colgroup><tbody>${header}${row}${row}</tbody></table><p></p>`,
    );
    // The table buttons show only while the cursor is in a table.
    assert.equal(await button(page, "Delete table").count(), 1);
    assert.equal(await button(page, "Merge cells").isDisabled(), true);
  });

  it("the first highlight swatch gives a mark with data-color and the colour as its background", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("word");
    await page.keyboard.press("Control+a");
    await press(page, "Highlight");
    const swatches = page.locator(".rte-pop-menu .rte-swatch");
    assert.deepEqual(await swatches.evaluateAll((s) => s.map((e) => e.title)), [
      "#fff59d", "#ffe0b2", "#c8e6c9", "#b3e5fc", "#f8bbd0", "#e1bee7", "#d7ccc8", "#cfd8dc", "#ffccbc", "#dcedc8",
    ]);
    await swatches.first().click();
    assert.equal(await reported(page), '<p><mark data-color="#fff59d" style="background-color: #fff59d; color: inherit">word</mark></p>');
    assert.equal(await page.locator(".rte-pop-menu").count(), 0, "picking closes the menu");
    assert.equal(await button(page, "Highlight").locator(".rte-colour-bar").evaluate((e) => getComputedStyle(e).backgroundColor), "rgb(255, 245, 157)");

    // Text colour: a swatch sets it as written, "Default colour" takes it away again.
    await press(page, "Text colour");
    await page.locator('.rte-pop-menu [title="#c0392b"]').click();
    assert.equal(
      await reported(page),
      '<p><span style="color: #c0392b"><mark data-color="#fff59d" style="background-color: #fff59d; color: inherit">word</mark></span></p>',
    );
    await press(page, "Text colour");
    await page.locator(".rte-pop-menu .rte-swatch-none").click();
    await press(page, "Highlight");
    await page.getByText("No highlight").click();
    assert.equal(await reported(page), "<p>word</p>");
  });

  it("the size list sets and removes the font size; the heading buttons toggle the block", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("big");
    await page.keyboard.press("Control+a");
    const sizes = page.getByRole("combobox", { name: "Text size" });
    assert.deepEqual(await sizes.locator("option").allInnerTexts(), ["Size", "Small", "Large", "Larger", "Huge"]);
    await sizes.selectOption({ label: "Large" });
    assert.equal(await reported(page), '<p><span style="font-size: 18px">big</span></p>');
    assert.equal(await sizes.inputValue(), "18px", "the list shows the size at the cursor");
    await sizes.selectOption({ label: "Size" });
    assert.equal(await reported(page), "<p>big</p>");
    await press(page, "Heading 1");
    assert.equal(await reported(page), "<h1>big</h1><p></p>");
    // The caret moves by the browser's own key handling; the toolbar follows the selection change.
    await page.keyboard.press("Control+Home");
    await pressed(page, "Heading 1", true);
    await pressed(page, "Heading 2", false);
    await press(page, "Heading 1");
    assert.equal(await reported(page), "<p>big</p><p></p>");
  });

  it("a mouse-down outside an open colour menu closes it", async (t) => {
    const page = await openEditor(t);
    await press(page, "Text colour");
    assert.equal(await page.locator(".rte-pop-menu").count(), 1);
    await page.locator(".rte-status").click();
    assert.equal(await page.locator(".rte-pop-menu").count(), 0);
  });

  it("subscript and superscript exclude each other", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("x2");
    await selectBack(page, 1);
    await press(page, "Superscript");
    assert.equal(await reported(page), "<p>x<sup>2</sup></p>");
    await press(page, "Subscript");
    assert.equal(await reported(page), "<p>x<sub>2</sub></p>");
    await pressed(page, "Subscript", true);
    await pressed(page, "Superscript", false);
  });

  it("keyboard shortcuts", async (t) => {
    const page = await openEditor(t);
    const cases = [
      ["Control+b", "<p><strong>ab</strong></p>"],
      ["Control+i", "<p><em>ab</em></p>"],
      ["Control+u", "<p><u>ab</u></p>"],
      ["Control+Shift+s", "<p><s>ab</s></p>"],
      ["Control+e", "<p><code>ab</code></p>"],
      ["Control+,", "<p><sub>ab</sub></p>"],
      ["Control+.", "<p><sup>ab</sup></p>"],
      ["Control+Shift+h", "<p><mark>ab</mark></p>"],
      ["Control+Shift+e", '<p style="text-align: center">ab</p>'],
      ["Control+Shift+j", '<p style="text-align: justify">ab</p>'],
      ["Control+Alt+2", "<h2>ab</h2><p></p>"],
      ["Control+Alt+6", "<h6>ab</h6><p></p>"],
      ["Control+Shift+8", "<ul><li><p>ab</p></li></ul><p></p>"],
      ["Control+Shift+7", "<ol><li><p>ab</p></li></ol><p></p>"],
      ["Control+Shift+b", "<blockquote><p>ab</p></blockquote><p></p>"],
      ["Control+Alt+c", "<pre><code>ab</code></pre><p></p>"],
    ];
    const wrong = [];
    for (const [keys, expected] of cases) {
      await clearAll(page);
      await page.keyboard.type("ab");
      await page.keyboard.press("Control+a");
      await page.keyboard.press(keys);
      const got = await reported(page);
      if (got !== expected) wrong.push(`${keys}: ${got}`);
    }
    assert.deepEqual(wrong, []);
  });

  it("typing patterns", async (t) => {
    const page = await openEditor(t);
    const cases = [
      ["# t", "<h1>t</h1><p></p>"],
      ["###### t", "<h6>t</h6><p></p>"],
      ["- t", "<ul><li><p>t</p></li></ul><p></p>"],
      ["+ t", "<ul><li><p>t</p></li></ul><p></p>"],
      ["3. t", '<ol start="3"><li><p>t</p></li></ol><p></p>'],
      ["> t", "<blockquote><p>t</p></blockquote><p></p>"],
      ["```js t", '<pre><code class="language-js">t</code></pre><p></p>'],
      ["~~~ t", "<pre><code>t</code></pre><p></p>"],
      ["---", "<hr><p></p>"],
      ["*** ", "<hr><p></p>"],
      ["a **b** c", "<p>a <strong>b</strong> c</p>"],
      ["a __b__ c", "<p>a <strong>b</strong> c</p>"],
      ["a *b* c", "<p>a <em>b</em> c</p>"],
      ["a ~~b~~ c", "<p>a <s>b</s> c</p>"],
      ["a `b` c", "<p>a <code>b</code> c</p>"],
      ["a ==b== c", "<p>a <mark>b</mark> c</p>"],
      ["see https://example.org now", '<p>see <a target="_blank" rel="noopener noreferrer nofollow" href="https://example.org">https://example.org</a> now</p>'],
    ];
    const wrong = [];
    for (const [typed, expected] of cases) {
      await clearAll(page);
      await page.keyboard.type(typed);
      const got = await reported(page);
      if (got !== expected) wrong.push(`${typed}: ${got}`);
    }
    assert.deepEqual(wrong, []);
  });

  it("undo takes back a group of quick changes, and an inserted formula on its own", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("one two");
    await page.waitForTimeout(600);
    await page.keyboard.type(" three");
    await page.keyboard.press("Control+z");
    assert.equal(await reported(page), "<p>one two</p>");
    await page.keyboard.press("Control+Shift+z");
    assert.equal(await reported(page), "<p>one two three</p>");
    assert.equal(await button(page, "Redo").isDisabled(), true);
  });
});

describe("value in and out", () => {
  it("an owner echoing every report does not move the cursor; the same value padded with white space or an empty value changes nothing", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("hello world");
    await page.keyboard.press("Home");
    for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowRight");
    await page.keyboard.type(",");
    assert.equal(await reported(page), "<p>hello, world</p>");

    const before = await reportCount(page);
    await page.evaluate(() => window.editorPage.setValue("  \n<p>hello, world</p>  "));
    await page.evaluate(() => window.editorPage.setValue(""));
    assert.equal(await reportCount(page), before, "no change reported");
    await page.keyboard.type("!");
    assert.equal(await reported(page), "<p>hello,! world</p>", "the cursor stayed where it was");

    // A different value replaces the content, and the owner hears the editor's own serialisation.
    await page.evaluate(() => window.editorPage.setValue("<p><b>new</b></p>"));
    assert.equal(await reported(page), "<p><strong>new</strong></p>");
    assert.equal(await page.locator(".ProseMirror").innerText(), "new");
  });

  it("an owner that echoes late, on a slow computer: cursor moves in the middle of the text keep their place and no key is lost", async (t) => {
    // Every report comes back 120 ms later, while the student has typed on; the page runs at a
    // sixth of this machine's speed, as on an old school computer.
    const page = await openEditor(t, { echoDelay: 120 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 6 });
    t.after(() => cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 }).catch(() => {}));

    await page.keyboard.type("hello world");
    await page.keyboard.press("Home");
    for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowRight");
    await page.keyboard.type(", dear");
    await page.keyboard.press("End");
    await page.keyboard.type(" again");
    for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("d!");
    const expected = "<p>hello, dear world! again</p>";
    assert.equal(await reported(page), expected);

    // Once every late echo has reached the editor, it still shows what was typed, reported nothing
    // it was not typed, and the cursor is where the student left it.
    await page.waitForFunction((html) => window.editorPage.echoesPending === 0 && window.editorPage.given === html, expected);
    assert.equal(await page.locator(".ProseMirror").innerText(), "hello, dear world! again");
    const reports = await page.evaluate(() => window.editorPage.reports);
    // One report per key that changed the text: 23 letters, a Backspace, then "d!".
    assert.equal(reports.length, 23 + 1 + 2, reports.join("\n"));
    await page.keyboard.type("?");
    assert.equal(await reported(page), "<p>hello, dear world!? again</p>");
  });

  it("the starting value is shown without a report; the first edit reports it with its trailing paragraph", async (t) => {
    const table = '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td><p>a</p></td></tr></tbody></table>';
    const page = await openEditor(t, { value: table });
    assert.equal(await reportCount(page), 0, "neither loading nor focusing is a change");
    assert.equal(await button(page, "Undo").isDisabled(), true);
    assert.equal(await page.locator(".ProseMirror td").innerText(), "a");
    await page.locator(".ProseMirror td p").click();
    await page.keyboard.press("End");
    await page.keyboard.type("b");
    assert.equal(await reported(page), table.replace("<p>a</p>", "<p>ab</p>") + "<p></p>");
  });

  it("the status bar counts words and characters; formulas and line breaks add no character, a line break ends a word", async (t) => {
    const page = await openEditor(t);
    const status = page.locator(".rte-status span").first();
    assert.equal(await status.innerText(), "0 words\u00a0·\u00a00 chars");
    await page.keyboard.type("a");
    assert.equal(await status.innerText(), "1 word\u00a0·\u00a01 char");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("bc $$y$$ d");
    assert.equal(await status.innerText(), "3 words\u00a0·\u00a06 chars");
    assert.equal(await page.locator(".rte-status span").last().innerText(), "Tip: click a formula to change it");
  });
});

describe("paste and drop", () => {
  /** Fires a paste carrying `html`, `text` and files of the given MIME types at the editing area. */
  const paste = (page, { html = "", text = "", files = [] }) =>
    page.evaluate(
      ({ html, text, files }) => {
        const data = new DataTransfer();
        if (html) data.setData("text/html", html);
        if (text) data.setData("text/plain", text);
        for (const type of files) data.items.add(new File([new Uint8Array([137, 80, 78, 71])], "shot.png", { type }));
        const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
        document.querySelector(".ProseMirror").dispatchEvent(event);
      },
      { html, text, files },
    );

  it("a screenshot alone inserts nothing and gives the notice", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("x");
    await paste(page, { files: ["image/png"] });
    assert.equal(await reported(page), "<p>x</p>");
    assert.deepEqual(await page.evaluate(() => window.editorPage.notice()), { notify: true, result: "info", message: "Pictures can't be added here." });
  });

  it("HTML wins over pictures on the clipboard, and pictures inside it are dropped", async (t) => {
    const page = await openEditor(t);
    await paste(page, { html: '<p>kept <b>bold</b><img src="data:image/png;base64,iVBORw0KGgo="></p>', files: ["image/png"] });
    assert.equal(await reported(page), "<p>kept <strong>bold</strong></p>");
    assert.equal(await page.evaluate(() => window.editorPage.notice().notify), false);
  });

  it("plain text turns addresses into links and applies the mark patterns", async (t) => {
    const page = await openEditor(t);
    await paste(page, { text: "see https://example.org and **this**" });
    assert.equal(
      await reported(page),
      '<p>see <a target="_blank" rel="noopener noreferrer nofollow" href="https://example.org">https://example.org</a> and <strong>this</strong></p>',
    );
  });

  it("office documents paste as the answer HTML the editor can hold, with one notice for lost pictures", async (t) => {
    const wrong = [];
    for (const { file, expected, notice } of OFFICE_PASTES) {
      const page = await openEditor(t);
      await paste(page, { html: readFileSync(new URL(file, PASTE_FIXTURES), "utf8"), text: "plain fallback" });
      const got = await reported(page);
      if (got !== expected) wrong.push(`${file}:\n  got      ${got}\n  expected ${expected}`);
      const shown = await page.evaluate(() => window.editorPage.notice());
      if (shown.notify !== (notice !== null) || (notice !== null && shown.message !== notice)) wrong.push(`${file}: notice ${JSON.stringify(shown)}`);
    }
    assert.deepEqual(wrong, []);
  });

  it("HTML that is not from an office program is read as before", async (t) => {
    const page = await openEditor(t);
    await paste(page, { html: '<p align="center" class="x">plain <font color="#c00000">red</font> <span style="font-size: 14pt">big</span></p><ul><li>one</li></ul>' });
    assert.equal(await reported(page), '<p>plain red <span style="font-size: 14pt">big</span></p><ul><li><p>one</p></li></ul><p></p>');
    assert.equal(await page.evaluate(() => window.editorPage.notice().notify), false);
  });

  it("dropping a picture file from outside does nothing", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("x");
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array([1])], "p.png", { type: "image/png" }));
      const target = document.querySelector(".ProseMirror p");
      const box = target.getBoundingClientRect();
      target.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true, clientX: box.left + 2, clientY: box.top + 2 }));
    });
    assert.equal(await reported(page), "<p>x</p>");
    assert.equal(await page.evaluate(() => window.editorPage.notice().notify), false);
  });
});

describe("formulas through the maths dialog", () => {
  const dialog = (page) => page.getByRole("dialog", { name: "Insert maths" });
  const formulaBox = (page) => page.locator("#mm-formula");
  /** Presses a palette button (it acts on the press and keeps the caret where it was). */
  const symbol = (page, label) => dialog(page).getByRole("button", { name: label, exact: true }).click();
  const tab = (page, name) => dialog(page).getByRole("tab", { name }).click();

  it("a fraction with a square root from buttons only; the answer carries the formula node, and undo removes it in one step", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("so ");
    await press(page, "Square root, power, fraction…");
    await formulaBox(page).waitFor();
    await symbol(page, "Square root");
    // Select what the buttons built and wrap it in a fraction.
    await formulaBox(page).press("Control+a");
    await symbol(page, "Fraction");
    assert.equal(await formulaBox(page).inputValue(), "\\frac{\\sqrt{x}}{b}");
    assert.equal(await dialog(page).locator(".mm-prev-box .katex .sqrt").count(), 1, "the preview typesets the root");
    // The editor has the focus back within the press itself, not a frame later: on a slow computer
    // the student's next key (here Ctrl+Z) may come before that frame.
    const focusedAtOnce = await dialog(page).getByRole("button", { name: "Insert (Ctrl+Enter)" }).evaluate((insert) => {
      insert.click();
      return document.activeElement?.closest(".ProseMirror") != null;
    });
    assert.equal(focusedAtOnce, true, "the editor has the focus as soon as the formula is in");
    assert.equal(await reported(page), '<p>so <span data-latex="\\frac{\\sqrt{x}}{b}" data-type="inline-math"></span></p>');
    assert.equal(await page.locator(".mm-overlay").count(), 0);
    assert.equal(await page.locator(".ProseMirror .katex .sqrt").count(), 1, "typeset in the editing area");
    await page.keyboard.press("Control+z");
    assert.equal(await reported(page), "<p>so </p>");
  });

  it("the selection bar's ∑ turns selected text into a formula", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("so x^2");
    await selectBack(page, 3);
    const sigma = page.locator('.rte-bubble [title="Turn the selection into maths"]');
    await sigma.waitFor();
    await sigma.click();
    assert.equal(await formulaBox(page).inputValue(), "x^2");
    assert.equal(await dialog(page).getByRole("tab", { selected: true }).innerText(), "Structures");
    await formulaBox(page).press("Control+Enter");
    assert.equal(await reported(page), '<p>so <span data-latex="x^2" data-type="inline-math"></span></p>');
  });

  it("a click on a formula edits it in place; the broken TeX cannot be saved; Escape closes with nothing changed", async (t) => {
    const page = await openEditor(t, { value: '<p>a <span data-latex="\\alpha" data-type="inline-math"></span> b</p>' });
    await page.locator('.ProseMirror [data-type="inline-math"]').click();
    assert.equal(await dialog(page).locator(".mm-title").innerText(), "∑ Edit formula");
    assert.equal(await formulaBox(page).inputValue(), "\\alpha");
    assert.equal(await page.getByRole("button", { name: "On its own line" }).count(), 0, "the kind stays as it is");
    await formulaBox(page).press("End");
    await formulaBox(page).pressSequentially("^{");
    assert.match(await dialog(page).locator(".mm-prev-box").innerText(), /^⚠ /);
    const save = page.getByRole("button", { name: "Save (Ctrl+Enter)" });
    assert.equal(await save.isDisabled(), true);
    await formulaBox(page).press("Control+Enter");
    assert.equal(await dialog(page).count(), 1, "Ctrl+Enter does nothing while the formula is broken");
    await formulaBox(page).pressSequentially("2}");
    await tab(page, "Operators");
    await symbol(page, "Plus or minus");
    await save.click();
    assert.equal(await reported(page), '<p>a <span data-latex="\\alpha^{2}\\pm" data-type="inline-math"></span> b</p>');

    await page.locator('.ProseMirror [data-type="inline-math"]').click();
    await formulaBox(page).fill("\\beta");
    await formulaBox(page).press("Escape");
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await reported(page), '<p>a <span data-latex="\\alpha^{2}\\pm" data-type="inline-math"></span> b</p>');
  });

  it("a 3 × 3 matrix goes in on its own line, and undo takes it away in one step", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("ab");
    await page.keyboard.press("ArrowLeft");
    await press(page, "Matrix or determinant");
    await dialog(page).getByRole("button", { name: "More Rows" }).click();
    await dialog(page).getByRole("button", { name: "More Columns" }).click();
    for (let r = 1; r <= 3; r++) {
      for (let c = 1; c <= 3; c++) await dialog(page).getByRole("textbox", { name: `Row ${r}, column ${c}` }).fill(String((r - 1) * 3 + c));
    }
    // Escape in a cell leaves the dialog open.
    await dialog(page).getByRole("textbox", { name: "Row 3, column 3" }).press("Escape");
    await dialog(page).getByRole("button", { name: "[ ]" }).click();
    await dialog(page).getByRole("button", { name: "Add to formula ↓" }).click();
    const tex = "\\begin{bmatrix} 1 & 2 & 3 \\\\ 4 & 5 & 6 \\\\ 7 & 8 & 9 \\end{bmatrix}";
    assert.equal(await formulaBox(page).inputValue(), tex);
    await page.getByRole("button", { name: "On its own line" }).click();
    await page.getByRole("button", { name: "Insert (Ctrl+Enter)" }).click();
    const attr = tex.replaceAll("&", "&amp;");
    assert.equal(await reported(page), `<p>a</p><div data-latex="${attr}" data-type="block-math"></div><p>b</p>`);
    await page.keyboard.press("Control+z");
    assert.equal(await reported(page), "<p>ab</p>");
  });

  it("a truth table for A, B arrives as a block of formulas and values, and undo takes it away in one step", async (t) => {
    const page = await openEditor(t);
    await page.keyboard.type("Table:");
    await press(page, "Logic and truth tables");
    await dialog(page).getByPlaceholder("p, q, r").fill("A, B");
    assert.equal(await dialog(page).getByText("2 variables, 4 rows (up to 5)").count(), 1);
    const heading = dialog(page).getByRole("textbox", { name: "Extra column 1" });
    await heading.fill("A ");
    await symbol(page, "And");
    await heading.press("End");
    await heading.pressSequentially("B");
    await dialog(page).getByRole("button", { name: "Insert table into the text" }).click();
    assert.equal(await dialog(page).count(), 0);
    const th = (tex) => `<th><p><span data-latex="${tex}" data-type="inline-math"></span></p></th>`;
    const row = (a, b) => `<tr><td><p>${a}</p></td><td><p>${b}</p></td><td><p></p></td></tr>`;
    const cols = '<col style="min-width: 25px">'.repeat(3);
    assert.equal(
      await reported(page),
      `<p>Table:</p><table style="min-width: 75px"><colgroup>${cols}</colgroup><tbody><tr>${th("A")}${th("B")}${th("A \\land B")}</tr>` +
        `${row("T", "T")}${row("T", "F")}${row("F", "T")}${row("F", "F")}</tbody></table><p></p>`,
    );
    assert.equal(await page.locator(".ProseMirror th .katex").count(), 3);
    await page.keyboard.press("Control+z");
    assert.equal(await reported(page), "<p>Table:</p>");
  });
});

describe("look", () => {
  it("screenshots of the maths dialog's tabs and builders at 1366 × 768 and 680 px wide", async (t) => {
    for (const [width, height] of [[1366, 768], [680, 760]]) {
      const page = await openEditor(t, { width, height });
      await press(page, "All maths symbols");
      const box = page.locator(".mm-box");
      await box.waitFor();
      for (const name of ["Structures", "Matrix", "Logic", "Sets", "Operators", "Greek", "Science"]) {
        await page.getByRole("tab", { name }).click();
        if (name === "Matrix") {
          await page.getByRole("button", { name: "More Rows" }).click();
          await page.getByRole("button", { name: "More Columns" }).click();
          await page.getByRole("textbox", { name: "Row 1, column 1" }).fill("2x");
          await page.getByRole("button", { name: "Add to formula ↓" }).click();
        }
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({ path: `${SCREENSHOTS}math-${name.toLowerCase()}-${width}.png` });
        // The box keeps inside the window: at most 780 px wide, 96% of a narrow window.
        const rect = await box.boundingBox();
        assert.ok(rect.width <= Math.min(780, width * 0.96) + 1 && rect.x >= 0 && rect.y >= 0 && rect.y + rect.height <= height + 1, `${name} ${width}: ${JSON.stringify(rect)}`);
        const overflow = await box.evaluate((e) => e.scrollWidth - e.clientWidth);
        assert.equal(overflow, 0, `${name} ${width}: nothing sticks out sideways`);
      }
    }
  });

  it("screenshots of the editor with its toolbar, a table and the menus", async (t) => {
    const page = await openEditor(t, {
      value:
        '<h2>Photosynthesis</h2><p>Plants turn <strong>light</strong> into <em>chemical</em> energy; the rate is <span data-type="inline-math" data-latex="r = k\\,[CO_2]"></span> at a <mark data-color="#fff59d" style="background-color: #fff59d; color: inherit">fixed</mark> temperature.</p><ul><li><p>chlorophyll absorbs red and blue</p></li><li><p>water is split, <span style="color: #c0392b">oxygen</span> is released</p></li></ul><div data-type="block-math" data-latex="6CO_2 + 6H_2O \\rightarrow C_6H_{12}O_6 + 6O_2"></div><blockquote><p>Light is the limiting factor at dawn.</p></blockquote>',
    });
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: `${SCREENSHOTS}editor.png`, fullPage: true });

    await press(page, "Insert table");
    await page.keyboard.type("Gas");
    await page.keyboard.press("Tab");
    await page.keyboard.type("Volume");
    await page.keyboard.press("Shift+Home");
    await page.locator(".rte-bubble").waitFor();
    await press(page, "Highlight");
    await page.screenshot({ path: `${SCREENSHOTS}editor-table-menu.png`, fullPage: true });
    assert.equal(await page.locator(".rte-bubble").count(), 1);

    const narrow = await openEditor(t, { width: 680, height: 700 });
    await narrow.screenshot({ path: `${SCREENSHOTS}editor-680.png` });
    // At 680 px the toolbar wraps onto several lines inside the frame.
    const bar = await narrow.locator(".rte-bar").boundingBox();
    const frame = await narrow.locator(".rte-wrap").boundingBox();
    assert.ok(bar.height > 60 && bar.x + bar.width <= frame.x + frame.width + 1, `toolbar ${JSON.stringify(bar)}`);
  });
});
