import { describe, expect, it } from "vitest";
import { purify, unescapeMarkup } from "./sanitise";

describe("unescapeMarkup", () => {
  describe("valid", () => {
    it.each([
      ["escaped bold", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"],
      ["both quote references", '&lt;span title=&quot;a&#34;&gt;', '<span title="a">'],
      ["every occurrence", "&lt;&lt;&gt;&gt;", "<<>>"],
    ])("%s", (_name, input, expected) => {
      expect(unescapeMarkup(input)).toBe(expected);
    });
  });

  describe("edge cases", () => {
    it.each([
      ["a doubly escaped tag stays escaped", "&amp;lt;b&amp;gt;"],
      ["other references stay", "&amp; &#39; &nbsp; &#60; &#x3C; &apos;"],
      ["the match is case-sensitive", "&LT;b&GT; &QUOT;"],
      ["plain text", "x = 5"],
    ])("%s", (_name, input) => {
      expect(unescapeMarkup(input)).toBe(input);
    });
  });
});

/** Sanitises `html` and returns the result parsed, for questions about what survived. */
function sanitised(html: string): HTMLElement {
  const box = document.createElement("div");
  box.innerHTML = purify(html);
  return box;
}

describe("purify", () => {
  describe("valid: kept", () => {
    it.each([
      ["structure and formatting", "<h2>T</h2><p>a<br><b>b</b><i>i</i><u>u</u><s>s</s><sub>1</sub><sup>2</sup><code>c</code></p><blockquote>q</blockquote><hr><pre>p</pre>", "h2, br, b, i, u, s, sub, sup, code, blockquote, hr, pre"],
      ["lists with start and type", '<ol start="3" type="a"><li>x</li></ol><ul><li>y</li></ul>', 'ol[start="3"][type="a"], ul li'],
      ["tables with colgroup, col and spans", '<table><colgroup><col width="40"></colgroup><tbody><tr><td colspan="2" rowspan="2" align="center">c</td></tr></tbody></table>', 'col[width="40"], td[colspan="2"][rowspan="2"][align="center"]'],
      ["span, div, mark and font with presentational attributes", '<div id="d" class="k" style="color: red" title="t"><span>s</span><mark>m</mark><font color="red">f</font></div>', 'div#d.k[style][title="t"], mark, font'],
      ["formula elements keep their data attributes", '<span data-type="inline-math" data-latex="x^2"></span><div data-type="block-math" data-latex="\\int"></div>', 'span[data-latex="x^2"][data-type="inline-math"], div[data-latex="\\\\int"]'],
      ["any data- and aria- attribute", '<span data-color="#f00" aria-label="note">n</span>', 'span[data-color="#f00"][aria-label="note"]'],
      ["links with safe schemes and relative addresses", '<a href="https://x.test/a">1</a><a href="mailto:a@x.test">2</a><a href="tel:123">3</a><a href="/rel">4</a>', 'a[href^="https:"], a[href^="mailto:"], a[href^="tel:"], a[href="/rel"]'],
      ["images, also from data: addresses", '<img src="https://x.test/a.png" alt="a" width="10" height="12"><img src="data:image/png;base64,iVBORw0KGgo=">', 'img[alt="a"][width="10"][height="12"], img[src^="data:image/png"]'],
      ["SVG and MathML presentation", '<svg width="10"><circle r="4"></circle></svg><math><mfrac><mi>a</mi><mn>2</mn></mfrac></math>', "svg circle, math mfrac mi"],
    ])("%s", (_name, html, selectors) => {
      const box = sanitised(html);
      for (const selector of selectors.split(", ")) expect(box.querySelector(selector), selector).not.toBeNull();
    });
  });

  describe("invalid: removed", () => {
    it.each([
      ["script with its content", "a<script>window.hit = 1</script>b", "ab"],
      ["iframe, noscript, noembed, noframes, xmp with their content", "a<iframe>I</iframe><noscript>N</noscript><noembed>E</noembed><noframes>F</noframes><xmp>X</xmp>b", "ab"],
      ["object and embed, leaving their content", '<object data="x.swf">kept</object><embed src="x.swf">', "kept"],
      ["comments", "a<!-- note -->b", "ab"],
    ])("%s", (_name, html, expectedText) => {
      const box = sanitised(html);
      expect(box.textContent).toBe(expectedText);
      expect(box.querySelector("script, iframe, noscript, noembed, noframes, xmp, object, embed")).toBeNull();
      expect(box.innerHTML).not.toContain("<!--");
    });

    it.each([
      ["event handlers", '<img src="x.png" onerror="hit()"><p onclick="hit()" onmouseover="hit()">p</p>', "img, p", ["onerror", "onclick", "onmouseover"]],
      ["target on links", '<a href="https://x.test" target="_blank">a</a>', "a", ["target"]],
      ["javascript: addresses, however written", '<a href="javascript:hit()">1</a><a href=" JaVaScRiPt:hit()">2</a><a href="jav&#x09;ascript:hit()">3</a>', "a", ["href"]],
      ["data: addresses on links", '<a href="data:text/html,<script>hit()</script>">a</a>', "a", ["href"]],
      ["other schemes", '<a href="vbscript:hit()">v</a><img src="file:///etc/passwd">', "a, img", ["href", "src"]],
    ])("%s", (_name, html, selector, attributes) => {
      const elements = Array.from(sanitised(html).querySelectorAll(selector));
      expect(elements.length).toBeGreaterThan(0);
      for (const element of elements) {
        for (const attribute of attributes) expect(element.hasAttribute(attribute), `${element.outerHTML} ${attribute}`).toBe(false);
      }
    });
  });

  describe("edge cases", () => {
    it("keeps scheme-like text in plain-text and data- attributes", () => {
      const box = sanitised('<span title="javascript:void" data-latex="\\text{javascript:x}" class="a:b">t</span>');
      const span = box.querySelector("span");
      expect(span?.getAttribute("title")).toBe("javascript:void");
      expect(span?.getAttribute("data-latex")).toBe("\\text{javascript:x}");
    });
  });
});
