// Focus for a modal layer: it takes the focus when it opens, keeps Tab and Shift+Tab among its own
// controls, and gives the focus back to where it was when it closes, so a keyboard user is never
// left behind the layer nor dropped at the top of the page afterwards.
import { useEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import { focusScreenHeading } from "./screenHeading";

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

/** The controls inside `root` that Tab reaches, in document order. */
export function focusableWithin(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => !el.closest("[inert]"));
}

/**
 * Gives `layer` the focus on mount (its `initial` control, else its first control, else the layer
 * itself, which then needs tabIndex -1) and back to the element that had it on unmount, when the
 * focus has not gone somewhere else meanwhile. When that element has left the page (the exam moved
 * on to another question behind the layer), the screen's heading takes the focus, so the keyboard
 * carries on from what is shown. Returns the layer's keydown handler, which keeps Tab inside.
 */
export function useModalFocus(layer: RefObject<HTMLElement | null>, initial?: RefObject<HTMLElement | null>) {
  const before = useRef<Element | null>(null);
  useEffect(() => {
    before.current = document.activeElement;
    const root = layer.current;
    if (root && !root.contains(document.activeElement)) {
      // A disabled control does not take the focus: the next choice then does.
      for (const target of [initial?.current, focusableWithin(root)[0], root]) {
        target?.focus({ preventScroll: true });
        if (root.contains(document.activeElement)) break;
      }
    }
    return () => {
      const back = before.current;
      const active = document.activeElement;
      const focusLeft = !active || active === document.body || !active.isConnected || (root?.contains(active) ?? false);
      if (!focusLeft) return;
      if (back instanceof HTMLElement && back !== document.body && back.isConnected) back.focus({ preventScroll: true });
      else focusScreenHeading();
    };
    // The layer's element and its first control are those of the first drawing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (event: KeyboardEvent) => {
    const root = layer.current;
    if (event.key !== "Tab" || !root) return;
    const controls = focusableWithin(root);
    if (controls.length === 0) {
      event.preventDefault();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || !root.contains(active) || active === root)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || !root.contains(active))) {
      event.preventDefault();
      first.focus();
    }
  };
}
