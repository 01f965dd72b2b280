import { useEffect, useEffectEvent } from "react";

/** True when the key belongs to what has the focus: an editable area, a text field or any input. */
function focusTakesKeys(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.tagName === "TEXTAREA" || target.tagName === "INPUT" || target.tagName === "SELECT";
}

/**
 * True when the key is not the page's: a control already used it (the maths dialog's tab strip moves
 * along its tabs with it), or the focus is in a modal layer, behind which the question must not
 * change (the paused veil, the hand-in card, the maths dialog, which the move would close).
 */
function keyTakenElsewhere(event: KeyboardEvent): boolean {
  return event.defaultPrevented || (event.target instanceof Element && event.target.closest('[aria-modal="true"]') !== null);
}

/** While `active`, ArrowLeft and ArrowRight on the page move to the previous and next question. */
export function useArrowKeys(active: boolean, move: (direction: "next" | "prev") => void): void {
  const onMove = useEffectEvent(move);
  useEffect(() => {
    if (!active) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
      if (focusTakesKeys(event.target) || keyTakenElsewhere(event)) return;
      event.preventDefault();
      onMove(event.key === "ArrowLeft" ? "prev" : "next");
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [active]);
}
