import "katex/dist/katex.min.css";
import { useLayoutEffect, useRef } from "react";
import { purify, unescapeMarkup } from "../helpers/sanitise";
import { renderMathIn } from "../helpers/renderMath";
import "../styles/ui/RenderHTML.css";

/** Draws the formulas under `root` once its content is placed, and after every change of `html`. */
export function useMathRendering(root: React.RefObject<Element | null>, html: string | null | undefined): void {
  useLayoutEffect(() => {
    renderMathIn(root.current);
  }, [root, html]);
}

export interface RenderHTMLProps {
  html?: string | null;
  className?: string;
}

/**
 * The one view for server HTML: un-escape, sanitise, place, then draw formulas. The container is
 * rewritten only when the HTML changes, so drawn formulas stay drawn across redraws.
 */
export function RenderHTML({ html, className }: RenderHTMLProps) {
  const ref = useRef<HTMLDivElement>(null);
  const placed = useRef<string | null>(null);

  useLayoutEffect(() => {
    const container = ref.current;
    if (!container) return;
    const clean = html ? purify(unescapeMarkup(html)) : "";
    if (clean !== placed.current) {
      container.innerHTML = clean;
      placed.current = clean;
      // A drawn marker that arrived with the HTML (copied from drawn content) would make the
      // drawing skip a formula that was never drawn here; what was just placed is undrawn.
      for (const element of Array.from(container.querySelectorAll("[data-math-drawn]"))) {
        element.removeAttribute("data-math-drawn");
      }
    }
  }, [html]);
  useMathRendering(ref, html);

  return <div ref={ref} className={className ? `text ${className}` : "text"} />;
}
