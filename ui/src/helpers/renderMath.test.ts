import katex from "katex";
import { describe, expect, it, vi } from "vitest";
import { renderMathIn } from "./renderMath";

/** A root holding `html`, drawn once. */
function drawn(html: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = html;
  renderMathIn(root);
  return root;
}

const formula = (root: Element) => root.querySelector<HTMLElement>("[data-latex]")!;

describe("renderMathIn", () => {
  describe("valid", () => {
    it.each([
      ["an inline span draws inline", '<span data-type="inline-math" data-latex="\\frac{1}{2}"></span>', false],
      ["a block-math span draws in display mode", '<span data-type="block-math" data-latex="\\sum_{i=1}^n i"></span>', true],
      ["a div without data-type draws in display mode", '<div data-latex="\\sqrt[3]{8}"></div>', true],
      ["a div marked inline still draws in display mode", '<div data-type="inline-math" data-latex="x"></div>', true],
    ])("%s", (_name, html, display) => {
      const element = formula(drawn(html));
      expect(element.querySelector(".katex")).not.toBeNull();
      expect(element.querySelector(".katex-display") !== null).toBe(display);
      expect(element.getAttribute("data-math-drawn")).toBe(element.getAttribute("data-latex"));
    });

    it("draws a fraction as a fraction and replaces what the stored element held", () => {
      const element = formula(drawn('<span data-latex="\\frac{1}{2}">stale text</span>'));
      expect(element.querySelector(".mfrac")).not.toBeNull();
      expect(element.textContent).not.toContain("stale text");
    });

    it("names the drawn formula by its TeX, so a control labelled by a formula alone has a name", () => {
      const element = formula(drawn('<span data-latex="1\\frac{1}{4}"></span>'));
      expect(element.querySelector("math")?.getAttribute("aria-label")).toBe("1\\frac{1}{4}");
    });

    it("draws every formula under the root in document order", () => {
      const root = drawn('<p><span data-latex="a"></span> and <span data-latex="b"></span></p><div data-latex="c"></div>');
      expect(Array.from(root.querySelectorAll("[data-latex]"), (e) => e.getAttribute("data-math-drawn"))).toEqual(["a", "b", "c"]);
    });
  });

  describe("invalid", () => {
    it("draws an unclosed brace as its source in #cc0000 with the message as tooltip", () => {
      const element = formula(drawn('<span data-latex="\\frac{1}{2"></span>'));
      const error = element.querySelector<HTMLElement>(".katex-error")!;
      expect(error.textContent).toBe("\\frac{1}{2");
      expect(error.style.color).toBe("rgb(204, 0, 0)");
      expect(error.title).toMatch(/^ParseError: KaTeX parse error: .*expected '}'/);
      expect(element.getAttribute("data-math-drawn")).toBe("\\frac{1}{2");
    });

    it("draws an unknown command by name in the error colour and typesets the rest", () => {
      const element = formula(drawn('<span data-latex="\\nosuchcommand + \\frac{1}{2}"></span>'));
      expect(element.querySelector(".katex-error")).toBeNull();
      expect(element.querySelector(".mfrac")).not.toBeNull();
      const unknown = Array.from(element.querySelectorAll<HTMLElement>(".katex-html [style]")).find((e) => e.style.color === "rgb(204, 0, 0)");
      expect(unknown?.textContent).toBe("\\nosuchcommand");
    });

    it.each([
      ["a link", "\\href{javascript:alert(1)}{x}", "a"],
      ["an outside picture", "\\includegraphics{https://x.test/a.png}", "img"],
    ])("does not honour %s", (_name, tex, selector) => {
      const element = formula(drawn(`<span data-latex="${tex}"></span>`));
      expect(element.querySelector(selector)).toBeNull();
      expect(element.querySelector(".katex")).not.toBeNull();
    });

    it("shows the source as text when the typesetter fails outright", () => {
      vi.spyOn(katex, "render").mockImplementation(() => {
        throw new TypeError("typesetter broke");
      });
      const element = formula(drawn('<span data-latex="x^2"><b>old</b></span>'));
      expect(element.innerHTML).toBe("x^2");
      expect(element.getAttribute("data-math-drawn")).toBe("x^2");
    });

    it.each([
      ["a missing root", null],
      ["an undefined root", undefined],
      ["a root that cannot be searched", {} as Element],
    ])("does nothing for %s", (_name, root) => {
      expect(() => renderMathIn(root)).not.toThrow();
    });
  });

  describe("edge cases", () => {
    it.each([
      ["only spaces", '<span data-latex="   "></span>'],
      ["an empty source", '<span data-latex=""></span>'],
    ])("a formula of %s stays empty and gets no data-math-drawn", (_name, html) => {
      const element = formula(drawn(html));
      expect(element.innerHTML).toBe("");
      expect(element.hasAttribute("data-math-drawn")).toBe(false);
    });

    it("is idempotent: a drawn formula is not typeset again until its source changes", () => {
      const root = drawn('<span data-latex="x^2"></span>');
      const element = formula(root);
      const render = vi.spyOn(katex, "render");
      const firstDrawing = element.firstChild;
      renderMathIn(root);
      expect(render).not.toHaveBeenCalled();
      expect(element.firstChild).toBe(firstDrawing);

      element.setAttribute("data-latex", "y^3");
      renderMathIn(root);
      expect(render).toHaveBeenCalledTimes(1);
      expect(element.getAttribute("data-math-drawn")).toBe("y^3");
    });

    it("leaves formulas inside a live editor's editing area to the editor", () => {
      const root = drawn(
        '<div class="ProseMirror" contenteditable="true"><p><span data-latex="x^2"></span></p></div><span data-latex="y"></span>',
      );
      const [inEditor, outside] = Array.from(root.querySelectorAll("[data-latex]"));
      expect(inEditor.innerHTML).toBe("");
      expect(inEditor.hasAttribute("data-math-drawn")).toBe(false);
      expect(outside.getAttribute("data-math-drawn")).toBe("y");
    });

    it("typesets nothing outside formula elements: dollar signs stay as typed", () => {
      const root = drawn("<p>It costs $5 and $x^2$ dollars</p>");
      expect(root.querySelector(".katex")).toBeNull();
      expect(root.textContent).toBe("It costs $5 and $x^2$ dollars");
    });
  });
});
