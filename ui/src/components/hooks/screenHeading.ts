// What names the screen shown, best first: its title, the marked heading of a screen without a
// title (the exam's question number), else its first heading.
const HEADINGS = ["[data-screen] h1", "[data-screen] [data-route-heading]", "[data-screen] main h2", "[data-screen] h2"];

/**
 * Gives the focus to the heading of the screen shown, so a screen reader reads where the student
 * is and Tab starts from there. False while no heading is drawn yet.
 */
export function focusScreenHeading(): boolean {
  const heading = HEADINGS.map((s) => document.querySelector<HTMLElement>(s)).find(Boolean);
  if (!heading) return false;
  if (!heading.hasAttribute("tabindex")) heading.setAttribute("tabindex", "-1");
  heading.focus({ preventScroll: true });
  return true;
}
