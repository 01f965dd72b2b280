import type { DOMSerializer, Fragment, Node as PMNode } from "@tiptap/pm/model";

// The schema's own rendering rules are the one source of the answer format; they run here against
// a tiny document that builds strings instead of DOM nodes. A real DOM would re-read every `style`
// through the browser's CSS parser (colours turn into rgb(…), a trailing ";" appears), and the
// answer must keep style text exactly as the rules write it. It is also several times faster, which
// matters because the whole answer is written out on every keystroke.

const VOID_ELEMENTS = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"]);

type StringNode = StringElement | StringText | StringFragment;

class StringText {
  readonly nodeType = 3;
  constructor(readonly data: string) {}
}

class StringFragment {
  readonly nodeType = 11;
  readonly children: StringNode[] = [];
  appendChild(child: StringNode): StringNode {
    appendTo(this.children, child);
    return child;
  }
}

class StringElement {
  readonly nodeType = 1;
  readonly attributes: [string, string][] = [];
  readonly children: StringNode[] = [];
  constructor(readonly tagName: string) {}
  setAttribute(name: string, value: unknown): void {
    const text = String(value);
    const existing = this.attributes.find(([n]) => n === name);
    if (existing) existing[1] = text;
    else this.attributes.push([name, text]);
  }
  setAttributeNS(_namespace: string | null, name: string, value: unknown): void {
    this.setAttribute(name, value);
  }
  appendChild(child: StringNode): StringNode {
    appendTo(this.children, child);
    return child;
  }
}

function appendTo(list: StringNode[], child: StringNode): void {
  if (child instanceof StringFragment) list.push(...child.children);
  else list.push(child);
}

const stringDocument = {
  createElement: (tag: string) => new StringElement(tag.toLowerCase()),
  createElementNS: (_namespace: string, tag: string) => new StringElement(tag),
  createTextNode: (text: string) => new StringText(text),
  createDocumentFragment: () => new StringFragment(),
};

/** HTML-escapes text content: &, <, > and the non-breaking space, as a browser writes them. */
export function escapeHtmlText(text: string): string {
  return /[&<>\u00a0]/.test(text)
    ? text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\u00a0/g, "&nbsp;")
    : text;
}

/** Escapes an attribute value for double quotes: &, ", <, > and the non-breaking space. */
export function escapeHtmlAttribute(value: string): string {
  return /[&"<>\u00a0]/.test(value)
    ? value
        .replace(/&/g, "&amp;")
        .replace(/"/g, "&quot;")
        .replace(/</g, "&lt;")
        .replace(/>/g, "&gt;")
        .replace(/\u00a0/g, "&nbsp;")
    : value;
}

function write(node: StringNode, out: string[]): void {
  if (node instanceof StringText) {
    out.push(escapeHtmlText(node.data));
    return;
  }
  if (node instanceof StringFragment) {
    for (const child of node.children) write(child, out);
    return;
  }
  out.push("<", node.tagName);
  for (const [name, value] of node.attributes) out.push(" ", name, '="', escapeHtmlAttribute(value), '"');
  out.push(">");
  if (VOID_ELEMENTS.has(node.tagName)) return;
  for (const child of node.children) write(child, out);
  out.push("</", node.tagName, ">");
}

/** Writes a fragment as HTML with `serializer`'s rules, keeping every attribute text as rendered. */
export function fragmentToHtml(fragment: Fragment, serializer: DOMSerializer): string {
  const target = new StringFragment();
  serializer.serializeFragment(fragment, { document: stringDocument as unknown as Document }, target as unknown as HTMLElement);
  const out: string[] = [];
  write(target, out);
  return out.join("");
}

/**
 * The answer HTML of a document: its blocks one after another, no wrapper. A document holding one
 * empty paragraph gives "<p></p>", never an empty string.
 */
export function answerHtml(doc: PMNode, serializer: DOMSerializer): string {
  return fragmentToHtml(doc.content, serializer);
}
