// Cleans HTML pasted from office programs (Word, Google Docs, LibreOffice Writer) into plain HTML
// the answer editor can read: typed list markers become real nested lists, office clutter goes,
// the formatting the editor can hold stays, and pictures that cannot come along are counted so the
// student can be told. A pure function over a string: the HTML is parsed into an inert document,
// where nothing loads and no script runs.

import type { OfficePasteCleaner } from "./pasteRules";

/** Style declarations that survive cleaning; every other one is dropped. */
export const KEEP_STYLES: readonly string[] = [
  "color",
  "background-color",
  "font-weight",
  "font-style",
  "text-decoration",
  "text-decoration-line",
  "text-align",
  "font-size",
  "vertical-align",
];

/** Attributes removed from every element. */
export const DROP_ATTRS: readonly string[] = ["class", "lang", "width", "height", "border", "cellspacing", "cellpadding", "valign", "nowrap", "align", "id", "dir", "face", "size"];

/** Text colours that mean "the default colour", compared whole and in any letter case. */
export const DEFAULT_COLOURS: readonly string[] = ["windowtext", "auto", "black", "#000000", "#000", "rgb(0,0,0)", "rgb(0, 0, 0)", "inherit", "initial"];

const NO_BACKGROUND: readonly string[] = ["transparent", "white", "#fff", "#ffffff", "window", "none"];

/** A typed bullet: white space and bullet-like characters only. */
export const BULLET_MARKER = /^[\s\u00b7\u2022\u00a7o\u25aa\u25a0\u25a1\u25e6\u25cf\u25cb\-\u2013\u2014*\u27a2\u27a4\u2713\u2714\u00d8]+$/;

/** A typed number: 1. 1) (a) iv. and the like. */
export const NUMBER_MARKER = /^\(?(?:\d+|[a-z]{1,2}|[ivxlcdm]+)[.)]/i;

/** Elements removed with everything in them: office metadata, and anything that runs or loads. */
const REMOVED_ELEMENTS = "style, meta, link, title, xml, script, noscript, template, iframe, frame, frameset, object, embed, applet, base, svg, video, audio, source, track, canvas";

/** Attributes that load something from elsewhere or run script; never part of what the editor keeps. */
const LOADING_ATTRS = ["srcset", "background", "poster", "formaction", "action", "xlink:href", "data", "codebase", "dynsrc", "lowsrc", "ping", "longdesc", "usemap"];

/** Pasted HTML is office HTML when it carries a mark of Word, Google Docs or LibreOffice. */
export function isOfficeHtml(html: string | null | undefined): boolean {
  const text = html ?? "";
  return (
    /urn:schemas-microsoft-com/i.test(text) ||
    /class=["']?mso/i.test(text) ||
    /mso-/i.test(text) ||
    /docs-internal-guid/i.test(text) ||
    // LibreOffice Writer's clipboard HTML names its generator.
    /<meta\s+name=["']?generator["']?\s+content=["']?LibreOffice/i.test(text)
  );
}

/** Hidden conditional blocks go; downlevel-revealed markers become comments the list rebuild can find. */
function prepare(html: string): string {
  return html
    .replace(/<!--\[if [\s\S]*?<!\[endif\]-->/gi, "")
    .replace(/<!\[if !supportLists\]>/gi, "<!--[if !supportLists]-->")
    .replace(/<!\[if [^\]]*\]>/gi, "")
    .replace(/<!\[endif\]>/gi, "<!--[endif]-->");
}

const COLOUR_VALUE = /^(#[0-9a-f]{3,8}|(rgb|rgba|hsl|hsla)\(\s*[-\d.%\s,/deg]+\)|[a-z]+)$/i;
const PLAIN_VALUE = /^[a-z0-9.%\s-]+$/i;

/** A colour whose alpha is zero draws nothing: text in it is hidden. */
function invisibleColour(value: string): boolean {
  const v = value.toLowerCase().trim();
  if (v === "transparent") return true;
  if (/^#([0-9a-f]{3}0|[0-9a-f]{6}00)$/.test(v)) return true;
  const args = /^(?:rgba?|hsla?)\((.*)\)$/.exec(v)?.[1].trim().split(/[\s,/]+/);
  return args !== undefined && args.length === 4 && parseFloat(args[3]) === 0;
}

/** A font size in points (px × 0.75), or null when it is not a plain pt or px size. */
function fontSizePoints(value: string): number | null {
  const match = /^(\d*\.?\d+)\s*(pt|px)$/i.exec(value);
  if (!match) return null;
  const size = Number(match[1]);
  return match[2].toLowerCase() === "px" ? size * 0.75 : size;
}

// Text below this size cannot be read: a way of hiding text rather than formatting it.
const SMALLEST_POINTS = 6;

/** The declarations of `style` worth keeping on a `tag` element, joined with "; " ("" when none). */
export function cleanStyle(style: string, tag: string): string {
  const kept = new Map<string, string>();
  for (const part of style.split(";")) {
    const colon = part.indexOf(":");
    if (colon < 0) continue;
    let name = part.slice(0, colon).trim().toLowerCase();
    let value = part
      .slice(colon + 1)
      .trim()
      .replace(/\s*!important$/i, "")
      .trim();
    if (name === "" || value === "") continue;
    if (name === "background" || name === "mso-highlight") name = "background-color";
    if (!KEEP_STYLES.includes(name)) continue;
    const lower = value.toLowerCase();
    if (name === "color" || name === "background-color") {
      // Only a colour: never an image, a function that loads, or several values in one.
      if (!COLOUR_VALUE.test(value)) continue;
      if (name === "color" && (DEFAULT_COLOURS.includes(lower) || invisibleColour(lower))) continue;
      if (name === "background-color" && (NO_BACKGROUND.includes(lower) || invisibleColour(lower))) continue;
    } else if (!PLAIN_VALUE.test(value)) {
      continue;
    }
    if (name === "text-align" && ["left", "start", "justify"].includes(lower) && tag !== "p") continue;
    if (name === "font-weight" && (lower === "normal" || lower === "400")) continue;
    if (name === "font-style" && lower === "normal") continue;
    if (name === "text-decoration" && lower === "none") continue;
    if (name === "font-size") {
      const points = fontSizePoints(value);
      if (points === null || (points >= 10 && points <= 12.5) || points < SMALLEST_POINTS) continue;
      value = `${((Math.round(points * 4) / 4) * 4) / 3}px`;
    }
    // Word writes a highlight twice (background and mso-highlight); the later one wins.
    kept.set(name, value);
  }
  return Array.from(kept, ([name, value]) => `${name}: ${value}`).join("; ");
}

const unwrap = (element: Element) => element.replaceWith(...Array.from(element.childNodes));

const LIST_STYLE = /mso-list:\s*l\d+\s+level(\d+)/i;

/** The list level of a paragraph, or 0 when it is not a list paragraph. */
function listLevel(element: Element): number {
  if (element.localName !== "p") return 0;
  const match = LIST_STYLE.exec(element.getAttribute("style") ?? "");
  if (match) return Math.max(1, Number(match[1]));
  return /MsoList/i.test(element.getAttribute("class") ?? "") ? 1 : 0;
}

/** Takes the typed bullet or number out of a list paragraph and returns it ("" when none). */
function takeMarker(paragraph: Element): string {
  const ignored = Array.from(paragraph.querySelectorAll("span")).find((span) => /mso-list:\s*Ignore/i.test(span.getAttribute("style") ?? ""));
  if (ignored) {
    const text = ignored.textContent ?? "";
    ignored.remove();
    return text;
  }
  const walker = paragraph.ownerDocument.createTreeWalker(paragraph, 128 /* NodeFilter.SHOW_COMMENT */);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!(node.nodeValue ?? "").includes("supportLists")) continue;
    const start = node;
    const taken: Node[] = [];
    let text = "";
    let sibling = start.nextSibling;
    while (sibling && !(sibling.nodeType === 8 && (sibling.nodeValue ?? "").includes("endif"))) {
      text += sibling.textContent ?? "";
      taken.push(sibling);
      sibling = sibling.nextSibling;
    }
    sibling?.remove();
    for (const n of taken) n.parentNode?.removeChild(n);
    start.parentNode?.removeChild(start);
    return text;
  }
  return "";
}

interface OpenList {
  level: number;
  list: Element;
  ordered: boolean;
}

/** Turns runs of office list paragraphs into nested `ul`/`ol` lists. */
function rebuildLists(doc: Document) {
  const handled = new Set<Element>();
  for (const first of Array.from(doc.body.querySelectorAll("p"))) {
    if (handled.has(first) || listLevel(first) === 0) continue;
    const run: Element[] = [first];
    for (let next = first.nextSibling; next; next = next.nextSibling) {
      if (next.nodeType === 8 || (next.nodeType === 3 && (next.textContent ?? "").trim() === "")) continue;
      if (next.nodeType === 1 && listLevel(next as Element) > 0) run.push(next as Element);
      else break;
    }
    const placeholder = doc.createElement("div");
    first.before(placeholder);
    const stack: OpenList[] = [];
    for (const paragraph of run) {
      handled.add(paragraph);
      const level = listLevel(paragraph);
      const marker = takeMarker(paragraph).replace(/\u00a0/g, " ").trim();
      const ordered = marker !== "" && !BULLET_MARKER.test(marker) && NUMBER_MARKER.test(marker);
      while (stack.length > 0 && stack[stack.length - 1].level > level) stack.pop();
      const top = stack[stack.length - 1];
      if (top && top.level === level && top.ordered !== ordered) stack.pop();
      const inner = stack[stack.length - 1];
      if (!inner || inner.level < level) {
        const list = doc.createElement(ordered ? "ol" : "ul");
        if (inner) {
          let holder = inner.list.lastElementChild;
          if (!holder || holder.localName !== "li") {
            holder = doc.createElement("li");
            inner.list.append(holder);
          }
          holder.append(list);
        } else {
          placeholder.append(list);
        }
        stack.push({ level, list, ordered });
      }
      const item = doc.createElement("li");
      const p = doc.createElement("p");
      p.append(...Array.from(paragraph.childNodes));
      const style = cleanStyle(paragraph.getAttribute("style") ?? "", "p");
      if (style) p.setAttribute("style", style);
      item.append(p);
      stack[stack.length - 1].list.append(item);
      paragraph.remove();
    }
    unwrap(placeholder);
  }
}

/** A picture whose file stays behind on the computer it was copied from. */
function unreachablePicture(src: string | null): boolean {
  const address = (src ?? "").trim();
  if (address === "") return true;
  if (/^(file|cid|blob):/i.test(address) || /^[a-z]:\\/i.test(address)) return true;
  // A relative address names a file beside the document, which never comes along with a paste.
  return !/^[a-z][a-z0-9+.-]*:/i.test(address);
}

/** An address that would run script when followed. */
const SCRIPT_ADDRESS = /^(javascript|vbscript|data):/i;

/**
 * Cleans pasted office HTML: returns the HTML the editor should read and how many pictures or
 * equations had to be dropped. Safe on any HTML; HTML from elsewhere only has its styles and
 * attributes tidied.
 */
export function cleanPastedHtml(html: string | null | undefined): { html: string; dropped: number } {
  const doc = new DOMParser().parseFromString(prepare(html ?? ""), "text/html");
  const body = doc.body;
  let dropped = 0;

  for (const element of Array.from(doc.querySelectorAll(REMOVED_ELEMENTS))) element.remove();
  for (const wrapper of Array.from(doc.querySelectorAll("b[id^='docs-internal-guid']"))) unwrap(wrapper);

  rebuildLists(doc);

  const comments = doc.createTreeWalker(body, 128 /* NodeFilter.SHOW_COMMENT */);
  const found: Node[] = [];
  for (let node = comments.nextNode(); node; node = comments.nextNode()) found.push(node);
  for (const comment of found) comment.parentNode?.removeChild(comment);

  for (const picture of Array.from(body.querySelectorAll("img"))) {
    const src = picture.getAttribute("src");
    if (unreachablePicture(src)) {
      picture.remove();
      dropped += 1;
    } else if (!/^data:image\//i.test((src ?? "").trim())) {
      // A picture from the web would be fetched the moment the answer is shown; it goes, quietly,
      // as the editor holds no pictures anyway.
      picture.remove();
    }
  }

  for (const element of Array.from(body.querySelectorAll("*")).filter((e) => e.localName.includes(":"))) {
    const name = element.localName;
    if (name.startsWith("v:") || name.startsWith("w:")) {
      if (name === "v:shape") dropped += 1;
      element.remove();
    } else if (name === "o:p") {
      const text = element.textContent ?? "";
      if (text.trim() === "") element.remove();
      else element.replaceWith(doc.createTextNode(text));
    } else {
      unwrap(element);
    }
  }

  for (const element of Array.from(body.querySelectorAll("*"))) {
    const tag = element.localName;
    // An old-style font colour becomes a style the editor can read.
    const fontColour = tag === "font" ? element.getAttribute("color") : null;
    if (fontColour && !/(^|;)\s*color\s*:/i.test(element.getAttribute("style") ?? "")) {
      const style = element.getAttribute("style");
      element.setAttribute("style", style ? `${style}; color: ${fontColour}` : `color: ${fontColour}`);
    }
    if (tag === "font") element.removeAttribute("color");
    if (element.hasAttribute("style")) {
      const style = cleanStyle(element.getAttribute("style") ?? "", tag);
      if (style) element.setAttribute("style", style);
      else element.removeAttribute("style");
    }
    const align = (element.getAttribute("align") ?? "").toLowerCase();
    if (["center", "right", "justify"].includes(align) && !/(^|;)\s*text-align\s*:/i.test(element.getAttribute("style") ?? "")) {
      const style = element.getAttribute("style");
      element.setAttribute("style", style ? `${style}; text-align: ${align}` : `text-align: ${align}`);
    }
    for (const name of DROP_ATTRS) element.removeAttribute(name);
    for (const attr of Array.from(element.attributes)) {
      const name = attr.name.toLowerCase();
      if (name.startsWith("on") || LOADING_ATTRS.includes(name)) element.removeAttribute(attr.name);
    }
    for (const name of ["href", "src"]) {
      // Browsers skip control characters and spaces inside a scheme ("java\tscript:").
      const address = Array.from(element.getAttribute(name) ?? "")
        .filter((c) => c.charCodeAt(0) > 32)
        .join("");
      if (name === "href" && SCRIPT_ADDRESS.test(address)) element.removeAttribute(name);
      if (name === "src" && tag !== "img" && element.hasAttribute(name)) element.removeAttribute(name);
    }
  }

  for (const element of Array.from(body.querySelectorAll("span, font"))) {
    if (element.attributes.length === 0) unwrap(element);
    else if (element.localName === "font") {
      // What is left on a font element is a style; the editor reads styles from spans.
      const span = doc.createElement("span");
      for (const attr of Array.from(element.attributes)) span.setAttribute(attr.name, attr.value);
      span.append(...Array.from(element.childNodes));
      element.replaceWith(span);
    }
  }

  return { html: body.innerHTML, dropped };
}

/** The cleaner as the editor takes it. */
export const officePasteCleaner: OfficePasteCleaner = { isOfficeHtml, cleanPastedHtml };
