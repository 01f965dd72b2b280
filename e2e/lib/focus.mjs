// What has the keyboard focus, as the keyboard steps of the tests read it.

/**
 * Runs in the page: the focused element as a short description (`at`), its name, and whether a
 * focus ring shows (an outline or a box shadow on it, or on the field frame around it).
 */
export function focusState() {
  const el = document.activeElement;
  if (!el || el === document.body) return { at: "body", name: "", ring: false };
  const drawn = (node) => {
    const s = getComputedStyle(node);
    return (s.outlineStyle !== "none" && parseFloat(s.outlineWidth) > 0) || s.boxShadow !== "none";
  };
  const frame = el.closest(".cbt-field");
  const name = el.getAttribute("aria-label") || el.textContent.trim().slice(0, 60) || el.getAttribute("placeholder") || "";
  return {
    at: `${el.tagName.toLowerCase()}${el.id ? "#" + el.id : ""}.${el.className} "${name}"`,
    name,
    ring: drawn(el) || Boolean(frame && drawn(frame)),
  };
}

/** `focusState` as a driver script (driver.mjs). */
export const FOCUS_STATE = `return (${focusState})();`;
