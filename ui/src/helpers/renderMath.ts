import katex from "katex";

/** Elements under the editing area of a live editor draw their own formulas. */
const LIVE_EDITOR_SELECTOR = ".ProseMirror, [contenteditable='true']";

/**
 * Draws every formula element (`data-latex`) under `root` with the typesetter, once per source:
 * `data-math-drawn` records what was drawn, so running it again typesets nothing. Blank sources
 * stay empty; TeX errors are drawn in #cc0000 with the message as tooltip. The drawn MathML is named
 * by its TeX: browsers give a formula no name from its content, so an option or a label holding only
 * a formula would reach a screen reader as an unnamed control.
 */
export function renderMathIn(root: Element | null | undefined): void {
  if (!root || typeof root.querySelectorAll !== "function") return;
  for (const element of Array.from(root.querySelectorAll<HTMLElement>("[data-latex]"))) {
    if (element.parentElement?.closest(LIVE_EDITOR_SELECTOR)) continue;
    const source = element.getAttribute("data-latex") ?? "";
    if (source.trim() === "") continue;
    if (element.getAttribute("data-math-drawn") === source) continue;
    const displayMode = element.getAttribute("data-type") === "block-math" || element.tagName === "DIV";
    try {
      katex.render(source, element, { displayMode, throwOnError: false, errorColor: "#cc0000", trust: false });
      element.querySelector("math")?.setAttribute("aria-label", source);
    } catch {
      element.textContent = source;
    }
    element.setAttribute("data-math-drawn", source);
  }
}
