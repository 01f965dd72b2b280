// The WCAG 2.1 A and AA audit of what a page shows now, by axe-core run inside the page.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { playwrightDriver } from "./driver.mjs";
import { ALL_FORMULAS_DRAWN } from "./formulas.mjs";

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

export const WCAG_21_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/**
 * Findings this system keeps on purpose, each with its reason: a finding of `rule` on an element
 * inside `within` is left out of the report.
 */
export const KEPT = [
  {
    rule: "label-content-name-mismatch",
    within: ".rte-bar .rte-btn, .mm-sym",
    reason:
      "The editor's toolbar buttons are named by their titles (\"Heading 1\" on the button showing H1, " +
      "\"All maths symbols\" on \"Ω More\") and the maths palette's buttons by their labels under the " +
      "glyph: these names are fixed by the product and other tools rely on them.",
  },
];

// The audit as a script body for a driver (driver.mjs): arguments are the tags, include, exclude and
// the kept findings; resolves to the violations less the kept ones.
const RUN_AUDIT = `
  const [tags, include, exclude, kept] = arguments;
  const context = include || exclude ? { include: include ? [include] : undefined, exclude: exclude ? [exclude] : undefined } : document;
  const isKept = (rule, element) => kept.some((k) => k.rule === rule && element?.closest?.(k.within));
  return window.axe.run(context, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"], elementRef: true }).then((result) =>
    result.violations
      .map((v) => ({
        id: v.id,
        impact: v.impact,
        help: v.help,
        nodes: v.nodes
          .filter((n) => !isKept(v.id, n.element))
          .map((n) => ({ target: n.target.join(" "), summary: n.failureSummary, html: n.html })),
      }))
      .filter((v) => v.nodes.length > 0),
  );`;

/**
 * Runs the WCAG 2.1 A + AA rules over what the driver's page shows (or the part `include` selects)
 * and resolves to the violations axe found, less the `kept` findings, once every formula is drawn. Works in either engine of
 * driver.mjs; axe is put into the page the first time, and the page's own scripts never see it
 * otherwise.
 */
export async function auditScreen(driver, { include, exclude, kept = KEPT } = {}) {
  await driver.waitFor("every formula drawn", `return (${ALL_FORMULAS_DRAWN})()`);
  if (!(await driver.eval("return typeof window.axe === 'object'"))) await driver.eval(`${AXE_SOURCE}\nreturn true;`);
  return driver.evalAsync(RUN_AUDIT, WCAG_21_AA, include ?? null, exclude ?? null, kept.map(({ rule, within }) => ({ rule, within })));
}

/** `auditScreen` for a Playwright page. */
export const auditPage = (page, options) => auditScreen(playwrightDriver(page), options);

/** The violations as lines a person can act on: rule, impact, what it asks, then each element and why. */
export function formatViolations(violations) {
  return violations
    .map((v) =>
      [`${v.id} (${v.impact}): ${v.help}`, ...v.nodes.map((n) => `  at ${n.target}\n    ${n.html.slice(0, 160)}\n    ${n.summary.replace(/\n/g, "\n    ")}`)].join("\n"),
    )
    .join("\n");
}
