import { Editor } from "@tiptap/core";
import { DOMSerializer } from "@tiptap/pm/model";
import { afterEach, describe, expect, it } from "vitest";
import { answerHtml, escapeHtmlAttribute, escapeHtmlText } from "./answerHtml";
import { editorExtensions } from "./editorExtensions";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

/** Reads `html` into an editor with the answer schema and writes it back out. */
function readBack(html: string): string {
  editor?.destroy();
  editor = new Editor({ extensions: editorExtensions() });
  // Replacing the content, as a changed value does, is a change: the trailing paragraph is added.
  editor.commands.setContent(html);
  return answerHtml(editor.state.doc, DOMSerializer.fromSchema(editor.schema));
}

describe("answer HTML: canonical forms read back unchanged", () => {
  it.each([
    ["empty document", "<p></p>"],
    ["aligned paragraph and heading", '<p style="text-align: center">a</p><h3 style="text-align: justify">b</h3><h6>c</h6><p></p>'],
    ["lists with start and type", '<ul><li><p>a</p><ol start="3" type="a"><li><p>b</p></li></ol></li></ul><p></p>'],
    ["quote, code block with language, divider", '<blockquote><p>q</p></blockquote><pre><code class="language-js">x &lt; 1</code></pre><hr><p></p>'],
    ["code block without language", "<pre><code>plain</code></pre><p></p>"],
    ["marks", "<p><strong>b</strong><em>i</em><u>u</u><s>s</s><code>c</code><sub>2</sub><sup>3</sup></p>"],
    ["text style keeps its colours as written", '<p><span style="color: #c0392b; background-color: #fff59d; font-size: 18px">t</span></p>'],
    ["highlight with and without colour", '<p><mark data-color="#fff59d" style="background-color: #fff59d; color: inherit">h</mark><mark>n</mark></p>'],
    ["link", '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://example.org/a?b=1&amp;c=2">l</a></p>'],
    ["inline and block formulas", '<p>x <span data-latex="\\frac{1}{2} &lt; a &amp;&amp; &quot;b&quot;" data-type="inline-math"></span> y</p><div data-latex="x^2" data-type="block-math"></div><p></p>'],
    ["line break", "<p>a<br>b</p>"],
    [
      "table without widths",
      '<table style="min-width: 50px"><colgroup><col style="min-width: 25px"><col style="min-width: 25px"></colgroup><tbody><tr><th><p>h</p></th><th><p></p></th></tr><tr><td colspan="2" style="text-align: right"><p>c</p></td></tr></tbody></table><p></p>',
    ],
    [
      "table with every width stored",
      '<table style="width: 220px"><colgroup><col style="width: 100px"><col style="width: 120px"></colgroup><tbody><tr><td colwidth="100"><p>a</p></td><td colwidth="120"><p>b</p></td></tr></tbody></table><p></p>',
    ],
    [
      "table with a partly stored width",
      '<table style="min-width: 125px"><colgroup><col style="width: 100px"><col style="min-width: 25px"></colgroup><tbody><tr><td colwidth="100"><p>a</p></td><td><p>b</p></td></tr></tbody></table><p></p>',
    ],
  ])("%s", (_name, html) => {
    expect(readBack(html)).toBe(html);
  });
});

describe("answer HTML: what is read from other HTML", () => {
  it.each([
    ["b and i become strong and em", "<p><b>b</b><i>i</i></p>", "<p><strong>b</strong><em>i</em></p>"],
    ["b with a normal weight is not bold", '<p><b style="font-weight: normal">n</b></p>', "<p>n</p>"],
    ["del and strike are strike-through", "<p><del>d</del><strike>s</strike></p>", "<p><s>ds</s></p>"],
    ["styles as marks", '<p><span style="font-weight: bold; font-style: italic">x</span></p>', "<p><strong><em>x</em></strong></p>"],
    ["vertical-align as sub", '<p><span style="vertical-align: sub">2</span></p>', "<p><sub>2</sub></p>"],
    ["mark colour from its background", '<p><mark style="background-color: #ffe0b2">m</mark></p>', '<p><mark data-color="#ffe0b2" style="background-color: #ffe0b2; color: inherit">m</mark></p>'],
    ["pictures are dropped", '<p>a<img src="x.png">b</p>', "<p>ab</p>"],
    ["unknown elements give their text", "<section><article>t<font>u</font></article></section>", "<p>tu</p>"],
    ["list type from list-style-type", '<ol style="list-style-type: lower-roman"><li>x</li></ol>', '<ol type="i"><li><p>x</p></li></ol><p></p>'],
    ["a link with a script address is read as plain text", '<p><a href="javascript:alert(1)">x</a></p>', "<p>x</p>"],
    ["a span styled with nothing kept is no text style", '<p><span style="font-family: Arial">a</span><span style="color: red">b</span></p>', '<p>a<span style="color: red">b</span></p>'],
    ["cell width from its col", '<table><colgroup><col width="80"></colgroup><tr><td>a</td></tr></table>', '<table style="width: 80px"><colgroup><col style="width: 80px"></colgroup><tbody><tr><td colwidth="80"><p>a</p></td></tr></tbody></table><p></p>'],
    ["cell alignment from align", '<table><tr><td align="center">a</td></tr></table>', '<table style="min-width: 25px"><colgroup><col style="min-width: 25px"></colgroup><tbody><tr><td style="text-align: center"><p>a</p></td></tr></tbody></table><p></p>'],
  ])("%s", (_name, html, expected) => {
    expect(readBack(html)).toBe(expected);
  });

  it("a sub-then-sup read together keeps only the mark that came last", () => {
    expect(readBack("<p><sub><sup>x</sup></sub></p>")).toBe("<p><sup>x</sup></p>");
  });
});

describe("answer HTML: writing rules the reader never produces", () => {
  it("a link whose address runs script is written with an empty href", () => {
    readBack("<p></p>");
    const schema = editor!.schema;
    const link = schema.marks.link.create({ href: "javascript:alert(1)" });
    const doc = schema.node("doc", null, [schema.node("paragraph", null, [schema.text("x", [link])])]);
    expect(answerHtml(doc, DOMSerializer.fromSchema(schema))).toBe('<p><a target="_blank" rel="noopener noreferrer nofollow" href="">x</a></p>');
  });

  it("a column narrower than 25 px is written as 25 px, while the table sums the stored widths", () => {
    readBack("<p></p>");
    const schema = editor!.schema;
    const cell = (colwidth: number[] | null) => schema.node("tableCell", { colwidth }, [schema.node("paragraph")]);
    const table = schema.node("table", null, [schema.node("tableRow", null, [cell([10]), cell([40])])]);
    const doc = schema.node("doc", null, [table, schema.node("paragraph")]);
    expect(answerHtml(doc, DOMSerializer.fromSchema(schema))).toBe(
      '<table style="width: 50px"><colgroup><col style="width: 25px"><col style="width: 40px"></colgroup><tbody><tr><td colwidth="10"><p></p></td><td colwidth="40"><p></p></td></tr></tbody></table><p></p>',
    );
  });
});

describe("escaping", () => {
  it.each([
    ["a < b & c > d\u00a0e", "a &lt; b &amp; c &gt; d&nbsp;e"],
    ['say "hi"', 'say "hi"'],
  ])("text %j", (text, expected) => {
    expect(escapeHtmlText(text)).toBe(expected);
  });

  it.each([
    ['\\text{"a" & <b>}', "\\text{&quot;a&quot; &amp; &lt;b&gt;}"],
    ["plain", "plain"],
  ])("attribute %j", (value, expected) => {
    expect(escapeHtmlAttribute(value)).toBe(expected);
  });
});
