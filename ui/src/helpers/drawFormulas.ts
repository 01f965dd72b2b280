// The typesetter is a large script that most screens of most papers never need, so it is fetched
// the first time content with a formula is placed; content without one costs nothing.
type Typesetter = typeof import("./renderMath");

let typesetter: Typesetter | null = null;
let loading: Promise<Typesetter> | null = null;

const FORMULA = "[data-latex]";

/**
 * Draws the formulas under `root` (see `renderMathIn`). Once the typesetter is here this happens at
 * once; before that, as soon as it arrives, on whatever `root` then holds, if it is still shown.
 * Drawing is idempotent, so a call that overtakes an earlier one leaves the same result.
 */
export function drawFormulasIn(root: Element | null | undefined): Promise<void> | void {
  if (!root || typeof root.querySelector !== "function" || !root.querySelector(FORMULA)) return;
  if (typesetter) return typesetter.renderMathIn(root);
  loading ??= import("./renderMath");
  return loading.then(
    (module) => {
      typesetter = module;
      if (root.isConnected) module.renderMathIn(root);
    },
    (error: unknown) => {
      // A failed fetch is tried again by the next content placed. Meanwhile the formulas show their
      // source: an option that is a formula alone must not be a blank the student cannot read.
      loading = null;
      console.error("Could not load the formula typesetter:", error);
      showSources(root);
    },
  );
}

function showSources(root: Element): void {
  for (const element of Array.from(root.querySelectorAll(FORMULA))) {
    if (element.hasAttribute("data-math-drawn") || element.textContent !== "") continue;
    element.textContent = element.getAttribute("data-latex") ?? "";
  }
}
