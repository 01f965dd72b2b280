import DOMPurify from "dompurify";

/**
 * Un-escapes the four references the server may have escaped markup with, in this order, case-
 * sensitively: "&quot;", "&#34;", "&lt;", "&gt;". Every other reference stays as it is.
 */
export function unescapeMarkup(html: string): string {
  return html.replaceAll("&quot;", '"').replaceAll("&#34;", '"').replaceAll("&lt;", "<").replaceAll("&gt;", ">");
}

/** The sanitiser's standard policy, with no options and no hooks. */
export function purify(html: string): string {
  return DOMPurify.sanitize(html);
}
