// Links in an exam. Answers may hold links (a typed web address becomes one) and questions may
// too; opening one would take the student out of the locked window into the system browser, with
// nothing recorded. While an exam or practice attempt is on, no activation of a link does
// anything: not a click with any button or key held, not Enter on a focused link (the browser
// turns that into a click), not the context menu's "open link". Editing a link's text is left
// alone: the caret is placed on the press, and only the click's default action is cancelled.
//
// The desktop host's own link script hands a click on to the system browser only when the page has
// not cancelled it, so cancelling in the capture phase on the window, before anything below
// sees the click, also keeps the host from being asked.
import { useEffect } from "react";

/** The link element the event passed through, if any: an `a` or `area` with an address. */
function linkOnPath(event: Event): Element | null {
  for (const node of event.composedPath()) {
    if (node instanceof Element && (node.localName === "a" || node.localName === "area") && node.hasAttribute("href")) return node;
  }
  return null;
}

const LINK_EVENTS = ["click", "auxclick", "contextmenu"] as const;

/** Cancels every activation of a link in `target` until the returned release is called. */
export function lockLinks(target: Window = window): () => void {
  const cancel = (event: Event) => {
    if (linkOnPath(event)) event.preventDefault();
  };
  for (const type of LINK_EVENTS) target.addEventListener(type, cancel, true);
  return () => {
    for (const type of LINK_EVENTS) target.removeEventListener(type, cancel, true);
  };
}

/** Keeps links from opening for as long as the calling screen is mounted. */
export function useLinkLock(): void {
  useEffect(() => lockLinks(), []);
}
