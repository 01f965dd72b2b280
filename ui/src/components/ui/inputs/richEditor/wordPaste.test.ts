import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { cleanPastedHtml, cleanStyle, isOfficeHtml, KEEP_STYLES } from "./wordPaste";

/** A Word list paragraph of `level` whose typed marker sits in an mso-list:Ignore span. */
const wordItem = (level: number, marker: string, text: string) =>
  `<p class=MsoListParagraphCxSpMiddle style='margin-left:${36 * level}pt;text-indent:-18pt;mso-list:l0 level${level} lfo1'>` +
  `<![if !supportLists]><span style='font-family:Symbol'><span style='mso-list:Ignore'>${marker}<span style='font:7.0pt "Times New Roman"'>&nbsp;&nbsp; </span></span></span><![endif]>${text}<o:p></o:p></p>\n`;
/** The cleaned HTML without the white space left between blocks (the editor ignores it). */
const clean = (html: string) => cleanPastedHtml(html).html.replace(/>\s+</g, "><").trim();

describe("isOfficeHtml", () => {
  it.each([
    ['<html xmlns:o="urn:schemas-microsoft-com:office:office">', true],
    ["<p class=MsoNormal>a</p>", true],
    ['<p class="msonormal">a</p>', true],
    ["<p style='MSO-LIST:l0 level1'>a</p>", true],
    ['<b id="docs-internal-guid-1a2b"><p>a</p></b>', true],
    ['<meta name="generator" content="LibreOffice 7.4.7.2 (Linux)"/>', true],
    ['<p class="message">mso is a word here, and so is class=M</p>', false],
    ["<p><b>plain</b></p>", false],
    ["", false],
    [null, false],
    [undefined, false],
  ])("%j → %s", (html, office) => {
    expect(isOfficeHtml(html)).toBe(office);
  });
});

describe("cleanStyle", () => {
  it.each([
    ["color:windowtext", "span", ""],
    ["color:#C00000", "span", "color: #C00000"],
    ["COLOR: Black !important", "span", ""],
    ["color: rgb(0,0,0)", "span", ""],
    ["color: rgb(0, 0, 0)", "span", ""],
    ["font-size:11.0pt", "span", ""],
    ["font-size:16px", "span", ""],
    ["font-size:14pt", "span", "font-size: 18.666666666666668px"],
    ["font-size:18pt", "span", "font-size: 24px"],
    ["font-size:13px", "span", "font-size: 13px"],
    ["font-size: 9.6 PT", "span", "font-size: 12.666666666666666px"],
    ["font-size:1.2em", "span", ""],
    ["background:yellow", "span", "background-color: yellow"],
    ["mso-highlight:yellow", "span", "background-color: yellow"],
    ["background:white", "span", ""],
    ["background: #FFFFFF", "span", ""],
    ["text-align:justify", "p", "text-align: justify"],
    ["text-align:justify", "td", ""],
    ["text-align:center", "td", "text-align: center"],
    ["font-weight:normal;font-style:normal;text-decoration:none", "span", ""],
    ["font-weight:700;font-style:italic;text-decoration:underline", "span", "font-weight: 700; font-style: italic; text-decoration: underline"],
    ["vertical-align:super", "span", "vertical-align: super"],
    ["margin:0cm;mso-bidi-font-family:Arial;line-height:115%;font-family:Calibri", "p", ""],
    ["color:;:red;color", "span", ""],
  ])("%j on %s → %j", (style, tag, expected) => {
    expect(cleanStyle(style, tag)).toBe(expected);
  });

  it.each([
    ["background: url(https://example.org/track.png)"],
    ["background: yellow url(https://example.org/x.png)"],
    ["background-color: image-set('https://example.org/x.png' 1x)"],
    ["color: expression(alert(1))"],
    ["color: transparent"],
    ["color: rgba(255, 0, 0, 0)"],
    ["color: hsl(0 100% 50% / 0)"],
    ["color: #ff000000"],
    ["font-size: 0pt"],
    ["font-size: 1px"],
    ["vertical-align: calc(1px)"],
    ["text-decoration: underline url(x)"],
    ["color: \\72 ed"],
  ])("drops what hides or loads: %j", (style) => {
    expect(cleanStyle(style, "span")).toBe("");
  });
});

describe("lists", () => {
  it("levels 1, 2, 1 with 1., a) and 2. give an ol whose first item holds a p and a nested ol", () => {
    const html = clean(wordItem(1, "1.", "one") + wordItem(2, "a)", "one a") + wordItem(1, "2.", "two"));
    expect(html).toBe("<ol><li><p>one</p><ol><li><p>one a</p></li></ol></li><li><p>two</p></li></ol>");
  });

  it("a bullet then a number at the same level give a ul and then a separate ol", () => {
    expect(clean(wordItem(1, "•", "dot") + wordItem(1, "1.", "num"))).toBe("<ul><li><p>dot</p></li></ul><ol><li><p>num</p></li></ol>");
  });

  it.each([
    ["o", "ul"],
    ["§", "ul"],
    ["·", "ul"],
    ["-", "ul"],
    ["(iv)", "ol"],
    ["iv.", "ol"],
    ["12)", "ol"],
    ["AB.", "ol"],
    ["", "ul"],
    ["x", "ul"],
  ])("marker %j makes a %s", (marker, list) => {
    expect(clean(wordItem(1, marker, "t"))).toMatch(new RegExp(`^<${list}><li><p>t</p></li></${list}>`));
  });

  it("older Word: the marker between the supportLists comments is taken out", () => {
    const html = "<p class=MsoListParagraph style='mso-list:l1 level1 lfo2'><!--[if !supportLists]-->3.<span>&nbsp; </span><!--[endif]-->three</p>";
    expect(clean(html)).toBe("<ol><li><p>three</p></li></ol>");
  });

  it("a paragraph with class MsoListParagraph and no mso-list style is an item of level 1", () => {
    expect(clean("<p class=MsoListParagraph>alone</p>")).toBe("<ul><li><p>alone</p></li></ul>");
  });

  it("a run that starts deeper opens its list at once; a later shallower item nests the next deeper one under it; text splits runs", () => {
    const html = clean(wordItem(2, "o", "deep") + wordItem(1, "·", "top") + wordItem(3, "-", "deeper") + "<p class=MsoNormal>between</p>" + wordItem(1, "1.", "after"));
    expect(html).toBe("<ul><li><p>deep</p></li></ul><ul><li><p>top</p><ul><li><p>deeper</p></li></ul></li></ul><p>between</p><ol><li><p>after</p></li></ol>");
  });

  it("the item keeps its paragraph's alignment", () => {
    const html = clean("<p class=MsoListParagraph style='text-align:center;mso-list:l0 level1 lfo1;margin-left:36pt'><span style='mso-list:Ignore'>1.</span>mid</p>");
    expect(html).toBe('<ol><li><p style="text-align: center">mid</p></li></ol>');
  });
});

describe("office clutter", () => {
  it("conditional blocks, office elements, classes and empty spans go; o:p keeps only text", () => {
    const html =
      '<html xmlns:o="urn:schemas-microsoft-com:office:office"><head><style>p.MsoNormal{margin:0}</style><meta name=Generator content="Microsoft Word 15"><title>t</title></head><body lang=EN-GB>' +
      "<!--[if gte mso 9]><xml><w:WordDocument></w:WordDocument></xml><![endif]-->" +
      "<p class=MsoNormal><span class=SpellE>Wrod</span> <st1:place>Lagos</st1:place><o:p>&nbsp;</o:p></p>" +
      "<p class=MsoNormal align=center><o:p>kept</o:p></p>" +
      "<table border=1 cellpadding=0><tr><td valign=top align=center style='width:50pt;text-align:justify'><p class=MsoNormal>c</p></td><td align=right><p>d</p></td></tr></table></body></html>";
    expect(clean(html)).toBe(
      '<p>Wrod Lagos</p><p style="text-align: center">kept</p><table><tbody><tr><td style="text-align: center"><p>c</p></td><td style="text-align: right"><p>d</p></td></tr></tbody></table>',
    );
  });

  it("a Google Docs paste is not all bold", () => {
    const html = '<meta charset="utf-8"><b style="font-weight:normal;" id="docs-internal-guid-7f1e"><p dir="ltr" style="line-height:1.38;margin-top:0pt"><span style="font-size:11pt;font-family:Arial;color:#000000;font-weight:700">Bold</span><span style="font-size:11pt;font-weight:400"> plain</span></p></b>';
    expect(clean(html)).toBe('<p><span style="font-weight: 700">Bold</span> plain</p>');
  });

  it("pictures that stayed on the computer and VML shapes are counted and removed; others are not counted", () => {
    const html =
      '<p>a<img src="file:///C:/Users/x/AppData/Local/Temp/msohtmlclip1/01/clip_image002.png"><img src="cid:image001.png@01D"><img src="blob:https://x/1">' +
      '<img src="C:\\Users\\pic.png"><img><img src="image3.png"><v:shape id="_x0000_i1025" style="width:10pt"><v:imagedata src="x.png"/></v:shape>' +
      '<img src="data:image/png;base64,iVBORw0KGgo="><img src="https://example.org/remote.png">b</p>';
    const result = cleanPastedHtml(html);
    expect(result.dropped).toBe(7);
    expect(result.html).toBe('<p>a<img src="data:image/png;base64,iVBORw0KGgo=">b</p>');
  });

  it("a font element keeps its colour and size as a span; plain HTML only gets tidied", () => {
    expect(cleanPastedHtml('<p align="center"><font color="#c00000"><b>red</b></font> <font size="4" style="font-size: 16pt">big</font> <font face="Arial">f</font></p>').html).toBe(
      '<p style="text-align: center"><span style="color: #c00000"><b>red</b></span> <span style="font-size: 21.333333333333332px">big</span> f</p>',
    );
    expect(cleanPastedHtml("<h2 class=x>Title</h2><p>just <em>text</em></p>")).toEqual({ html: "<h2>Title</h2><p>just <em>text</em></p>", dropped: 0 });
  });

  it("never lets script, handlers or script addresses through", () => {
    const html =
      '<p class=MsoNormal onclick="alert(1)" onmouseover=alert(2)>x<script>alert(3)</script><a href=" java\tscript:alert(4)">l</a><a href="https://example.org/" onfocus="alert(5)">ok</a></p>' +
      '<iframe src="https://example.org"></iframe><object data="x.swf"></object><svg onload="alert(6)"><image href="https://e.org/i.png"/></svg>' +
      '<table background="https://e.org/bg.png"><tr><td>t</td></tr></table><img src="data:image/png;base64,AAAA" onerror="alert(7)" srcset="https://e.org/a.png 2x">' +
      '<base href="https://evil.example/"><link rel="stylesheet" href="https://e.org/s.css"><noscript><img src=x onerror=alert(8)></noscript>';
    const result = clean(html);
    expect(result).not.toMatch(/script|alert|\son\w+=|https:\/\/e\.org|evil|iframe|object|svg|srcset|background/i);
    expect(result).toContain('<a href="https://example.org/">ok</a>');
  });

  it("survives malformed HTML and empty input", () => {
    expect(cleanPastedHtml("<p class=MsoNormal><span style='mso-list:Ignore'>1.<p>unclosed <b>bold")).toEqual({ html: "<p>1.</p><p>unclosed <b>bold</b></p>", dropped: 0 });
    expect(cleanPastedHtml("")).toEqual({ html: "", dropped: 0 });
  });
});

describe("clipboard fixtures", () => {
  // Vitest runs from the UI folder.
  const fixture = (name: string) => readFileSync(`tests/fixtures/paste/${name}`, "utf8");
  it.each([
    ["homework.libreoffice.html", 2],
    ["word-homework.html", 2],
    ["docs-homework.html", 0],
  ])("%s is office HTML and loses %i pictures or equations", (name, dropped) => {
    const html = fixture(name);
    expect(isOfficeHtml(html)).toBe(true);
    const result = cleanPastedHtml(html);
    expect(result.dropped).toBe(dropped);
    // Nothing office-only, nothing that loads, and every style one the editor can hold.
    expect(result.html).not.toMatch(/class=|mso-|<o:|<v:|<w:|<!--|<img|<meta|<style|font-family|margin|line-height/i);
    for (const [, style] of result.html.matchAll(/style="([^"]*)"/g)) {
      for (const declaration of style.split("; ")) expect(KEEP_STYLES).toContain(declaration.split(": ")[0]);
    }
  });

  it("LibreOffice Writer", () => {
    expect(cleanPastedHtml(fixture("homework.libreoffice.html")).html.replace(/\s+/g, " ")).toMatchInlineSnapshot(`"<p style="text-align: center"> <span style="font-size: 21.333333333333332px">Photosynthesis</span></p> <p>Plants make <b>glucose</b> from <span style="color: #c00000">carbon dioxide</span> and <i>water</i>; the <span style="background-color: #ffff00">key</span> products are C<sub>6</sub>H<sub>12</sub>O<sub>6</sub> and 10<sup>3</sup> joules.</p> <ul> <li><p>Light stage</p> <ul> <li><p>water is split</p> </li><li><p>oxygen is released</p> </li></ul> </li><li><p>Dark stage</p> </li></ul> <ol> <li><p>Collect the gas</p> <ol type="a"> <li><p>count the bubbles</p> </li></ol> </li><li><p>Repeat in the dark</p> </li></ol> <p style="text-align: right">Signed: A. Student</p> <p style="text-align: justify">The rate rises with light until another factor limits it.</p> <p>Leaf: and the equation .</p> "`);
  });

  it("Word", () => {
    expect(cleanPastedHtml(fixture("word-homework.html")).html.replace(/\s+/g, " ")).toMatchInlineSnapshot(`" <h2 style="text-align: center"><span style="font-size: 24px">Photosynthesis</span></h2> <p style="text-align: justify">Plants make <b>glucose</b> from <span style="color: #C00000">carbon dioxide</span> and <i>water</i>; the <span style="background-color: yellow">key</span> products are C<sub>6</sub>H<span style="vertical-align: sub">12</span>O<sub>6</sub> and 10<sup>3</sup> joules.</p> <ul><li><p>Light stage</p><ul><li><p>water is split</p></li><li><p>oxygen is <span style="font-size: 18.666666666666668px">released</span></p></li></ul></li><li><p>Dark stage</p></li></ul> <p></p> <ol><li><p>Collect the gas</p><ol><li><p>count the bubbles</p></li></ol></li><li><p>Repeat in the dark</p></li></ol> <p style="text-align: right">Signed: A. Student</p> <p>Leaf: and the equation .</p> <ol><li><p>older Word numbering</p></li></ol> "`);
  });

  it("Google Docs", () => {
    expect(cleanPastedHtml(fixture("docs-homework.html")).html.replace(/\s+/g, " ")).toMatchInlineSnapshot(`"<p style="text-align: center"><span style="font-size: 24px; font-weight: 700; vertical-align: baseline">Photosynthesis</span></p><p><span style="vertical-align: baseline">Plants make </span><span style="font-weight: 700">glucose</span><span style="color: #cc0000"> from carbon dioxide</span><span style="background-color: #ffff00"> key</span> and C<span style="vertical-align: sub">6</span><span style="text-decoration: underline">H</span></p><ul><li aria-level="1"><p role="presentation">Light stage</p></li><ul><li aria-level="2"><p role="presentation">water is split</p></li></ul></ul><p style="text-align: right">Leaf: </p><br> "`);
  });
});
