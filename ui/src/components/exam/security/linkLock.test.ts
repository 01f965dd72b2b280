import { afterEach, describe, expect, it } from "vitest";
import { lockLinks } from "./linkLock";

/** Dispatches `event` on `target` and tells whether anything cancelled its default action. */
function cancelled(target: Element, event: Event): boolean {
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

const mouse = (type: string, init: MouseEventInit = {}) => new MouseEvent(type, { bubbles: true, cancelable: true, ...init });

function page(html: string): HTMLElement {
  document.body.innerHTML = html;
  return document.body;
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("lockLinks", () => {
  const activations: [string, () => Event][] = [
    ["a click", () => mouse("click")],
    ["a click with Ctrl", () => mouse("click", { ctrlKey: true })],
    ["a click with Shift", () => mouse("click", { shiftKey: true })],
    ["a click with Meta", () => mouse("click", { metaKey: true })],
    ["a middle click", () => mouse("auxclick", { button: 1 })],
    ["the context menu", () => mouse("contextmenu", { button: 2 })],
  ];

  describe("while locked", () => {
    it.each(activations)("%s on a link, or on anything inside one, is cancelled", (_name, make) => {
      const body = page('<p><a href="https://example.org" target="_blank">see <b id="inner">here</b></a></p>');
      const release = lockLinks();
      try {
        expect(cancelled(body.querySelector("a")!, make())).toBe(true);
        expect(cancelled(body.querySelector("#inner")!, make())).toBe(true);
      } finally {
        release();
      }
    });

    it.each([
      ["a link inside the editing area", '<div contenteditable="true"><p><a id="x" href="https://example.org">l</a></p></div>'],
      ["an SVG link", '<svg><a id="x" href="https://example.org"><text>l</text></a></svg>'],
      ["an image-map area", '<map name="m"><area id="x" href="https://example.org" shape="rect" coords="0,0,1,1"></map>'],
      ["a mail address", '<a id="x" href="mailto:office@school.example">mail</a>'],
    ])("covers %s", (_name, html) => {
      const release = lockLinks();
      try {
        expect(cancelled(page(html).querySelector("#x")!, mouse("click"))).toBe(true);
      } finally {
        release();
      }
    });

    it.each([
      ["a button", '<button id="x" type="button">Next</button>'],
      ["an anchor without an address", '<a id="x">name</a>'],
      ["plain text", '<p id="x">text</p>'],
    ])("leaves %s alone", (_name, html) => {
      const release = lockLinks();
      try {
        expect(cancelled(page(html).querySelector("#x")!, mouse("click"))).toBe(false);
      } finally {
        release();
      }
    });
  });

  it.each(activations)("after release, %s on a link is the page's again", (_name, make) => {
    const body = page('<a href="https://example.org" target="_blank">see</a>');
    lockLinks()();
    expect(cancelled(body.querySelector("a")!, make())).toBe(false);
  });
});
