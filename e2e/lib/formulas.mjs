// Formulas are drawn a moment after their content is placed.

/**
 * In-page test that every formula with a source is drawn, those in a live editor aside (the editor
 * draws its own). The typesetter is fetched the first time a formula is placed, so for a moment a
 * formula is an empty element, and an option that is a formula alone is unnamed; a reading of the
 * page waits for this to see it as the student is meant to.
 */
export const ALL_FORMULAS_DRAWN = `() =>
  [...document.querySelectorAll("[data-latex]")].every(
    (e) => !e.getAttribute("data-latex").trim() || e.hasAttribute("data-math-drawn") || e.parentElement?.closest(".ProseMirror, [contenteditable='true']"),
  )`;

/** Resolves once every formula on the Playwright `page` is drawn. */
export const formulasDrawn = (page) => page.waitForFunction(`(${ALL_FORMULAS_DRAWN})()`);
