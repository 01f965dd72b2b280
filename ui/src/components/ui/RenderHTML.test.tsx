import { render, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { RenderHTML, type HtmlSource } from "./RenderHTML";

function shown(html: string | null | undefined, className?: string, source?: HtmlSource): HTMLElement {
  const { container } = render(<RenderHTML html={html} className={className} source={source} />);
  return container.firstElementChild as HTMLElement;
}

describe("RenderHTML", () => {
  describe("valid", () => {
    it.each([
      ["entity-escaped bold shows bold", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>", "bold"],
      ["doubly escaped markup shows its characters", "&amp;lt;b&amp;gt;bold", "&amp;lt;b&amp;gt;bold", "&lt;b&gt;bold"],
      ["a lone less-than before a space stays text", "x &lt; 5", "x &lt; 5", "x < 5"],
      ["a less-than before a letter opens an element that swallows the rest", "a&lt;b", "a", "a"],
      ["dollar signs are shown as typed", "<p>Pay $5 or $x^2$</p>", "<p>Pay $5 or $x^2$</p>", "Pay $5 or $x^2$"],
    ])("%s", (_name, html, innerHTML, text) => {
      const view = shown(html);
      expect(view.innerHTML).toBe(innerHTML);
      expect(view.textContent).toBe(text);
    });

    it.each([
      ["its own class alone", undefined, "text"],
      ["its own class, then the caller's", "option-label", "text option-label"],
    ])("the container carries %s", (_name, className, expected) => {
      expect(shown("<p>x</p>", className).className).toBe(expected);
    });

    it("draws the formulas of what it placed", async () => {
      const view = shown('<p>Half is <span data-type="inline-math" data-latex="\\frac{1}{2}"></span></p>');
      const element = view.querySelector("[data-latex]")!;
      await waitFor(() => expect(element.querySelector(".katex .mfrac")).not.toBeNull());
      expect(element.getAttribute("data-math-drawn")).toBe("\\frac{1}{2}");
    });
  });

  describe("invalid", () => {
    it.each([
      ["an entity-escaped script", "&lt;script&gt;window.hit = 1&lt;/script&gt;ok", "ok"],
      ["an onclick attribute", '<p onclick="window.hit = 1">ok</p>', "<p>ok</p>"],
      ["a javascript: link address", '<a href="javascript:window.hit=1">ok</a>', "<a>ok</a>"],
      ["an entity-escaped event handler", "&lt;img src=x onerror=&quot;window.hit=1&quot;&gt;", '<img src="x">'],
    ])("%s is removed", (_name, html, innerHTML) => {
      expect(shown(html).innerHTML).toBe(innerHTML);
    });

    it.each([
      ["missing", undefined],
      ["null", null],
      ["empty", ""],
    ])("a %s input gives an empty container", (_name, html) => {
      expect(shown(html).innerHTML).toBe("");
    });
  });

  describe("edge cases", () => {
    it("keeps drawn formulas when redrawn with the same HTML, and replaces them when it changes", async () => {
      const html = '<div data-latex="x^2"></div>';
      const { container, rerender } = render(<RenderHTML html={html} />);
      const before = container.querySelector("[data-latex]");
      await waitFor(() => expect(before?.querySelector(".katex")).not.toBeNull());
      const drawing = before?.firstChild;

      rerender(<RenderHTML html={html} className="again" />);
      const same = container.querySelector("[data-latex]");
      expect(same).toBe(before);
      expect(same?.firstChild).toBe(drawing);

      rerender(<RenderHTML html={'<div data-latex="y^3"></div>'} />);
      const changed = container.querySelector("[data-latex]");
      expect(changed).not.toBe(before);
      await waitFor(() => expect(changed?.getAttribute("data-math-drawn")).toBe("y^3"));
      expect(changed?.querySelector(".katex-display")).not.toBeNull();
    });

    it("draws a formula whose stored HTML already carries a drawn marker and stale content", async () => {
      const element = shown('<span data-latex="x^2" data-math-drawn="x^2">stale</span>').querySelector("[data-latex]")!;
      await waitFor(() => expect(element.textContent).not.toContain("stale"));
      expect(element.querySelector(".katex")).not.toBeNull();
      expect(element.getAttribute("data-math-drawn")).toBe("x^2");
    });

    it("places nothing new when a changed string sanitises to what is already shown", async () => {
      const { container, rerender } = render(<RenderHTML html={'<span data-latex="z"></span>'} />);
      const before = container.querySelector("[data-latex]");
      rerender(<RenderHTML html={'<span data-latex="z" onclick="x()"></span>'} />);
      expect(container.querySelector("[data-latex]")).toBe(before);
      await waitFor(() => expect(before?.getAttribute("data-math-drawn")).toBe("z"));
    });
  });

  describe("a student's own answer, as the editor wrote it", () => {
    // The editor escapes what was typed as text; the view must show those characters, not markup.
    it.each([
      ["a less-than before a letter", "<p>a&lt;b</p>", "a<b"],
      ["a greater-than", "<p>x &gt; 5</p>", "x > 5"],
      ["an ampersand", "<p>salt &amp; pepper</p>", "salt & pepper"],
      ["a script tag typed as text", "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>", "<script>alert(1)</script>"],
      ["an escaped tag typed as text", "<p>&amp;lt;b&amp;gt;</p>", "&lt;b&gt;"],
      ["a quote reference typed as text", "<p>say &amp;quot;hi&amp;quot;</p>", "say &quot;hi&quot;"],
    ])("%s shows exactly what was typed", (_name, html, text) => {
      const view = shown(html, undefined, "editor");
      expect(view.textContent).toBe(text);
      expect(view.querySelector("script, b")).toBeNull();
    });

    it("still sanitises and draws formulas", async () => {
      const view = shown('<p onclick="window.hit=1">Half <span data-type="inline-math" data-latex="\\frac{1}{2}"></span></p>', undefined, "editor");
      expect(view.querySelector("p")?.hasAttribute("onclick")).toBe(false);
      await waitFor(() => expect(view.querySelector("[data-latex] .katex .mfrac")).not.toBeNull());
    });

    it("the server's content is un-escaped as before: the same HTML from the server loses the b", () => {
      expect(shown("<p>a&lt;b</p>").textContent).toBe("a");
    });
  });
});
