import "katex/dist/katex.min.css";
import { useLayoutEffect, useRef } from "react";
import { purify, unescapeMarkup } from "../../helpers/sanitise";
import { drawFormulasIn } from "../../helpers/drawFormulas";
import "../styles/ui/RenderHTML.css";

/** Draws the formulas under `root` once its content is placed, and after every change of `html`. */
export function useMathRendering(root: React.RefObject<Element | null>, html: string | null | undefined): void {
  useLayoutEffect(() => {
    void drawFormulasIn(root.current);
  }, [root, html]);
}

/**
 * Where the HTML was written. The server's content (questions, options, instructions, model
 * answers) may reach the client entity-escaped, so it is un-escaped before it is shown. HTML the
 * answer editor wrote is already well-formed: there "&lt;" is a "<" the student typed, and un-escaping
 * it would turn "a<b" into an element that swallows the rest of the answer.
 */
export type HtmlSource = "server" | "editor";

/** The markup placed for `html` from `source`: un-escaped when the server's, then sanitised. */
export function contentMarkup(html: string | null | undefined, source: HtmlSource = "server"): string {
  if (!html) return "";
  return purify(source === "server" ? unescapeMarkup(html) : html);
}

export interface RenderHTMLProps {
  html?: string | null;
  className?: string;
  /** "editor" for a student's own answer; the server's content otherwise. */
  source?: HtmlSource;
  /** The container's id, for a control that names itself by this content. */
  id?: string;
}

/**
 * The one view for HTML from outside the screen: un-escape the server's, sanitise, place, then
 * draw formulas. The container is rewritten only when the HTML changes, so drawn formulas stay
 * drawn across redraws.
 */
export function RenderHTML({ html, className, source = "server", id }: RenderHTMLProps) {
  const ref = useRef<HTMLDivElement>(null);
  const placed = useRef<string | null>(null);

  useLayoutEffect(() => {
    const container = ref.current;
    if (!container) return;
    const clean = contentMarkup(html, source);
    if (clean !== placed.current) {
      container.innerHTML = clean;
      placed.current = clean;
      // A drawn marker that arrived with the HTML (copied from drawn content) would make the
      // drawing skip a formula that was never drawn here; what was just placed is undrawn.
      for (const element of Array.from(container.querySelectorAll("[data-math-drawn]"))) {
        element.removeAttribute("data-math-drawn");
      }
    }
  }, [html, source]);
  useMathRendering(ref, html);

  return <div ref={ref} id={id} className={className ? `text ${className}` : "text"} />;
}
