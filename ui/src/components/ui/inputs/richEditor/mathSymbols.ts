import type { MathTab } from "./mathDialog";

/**
 * A button of the maths palette. `tex` is what a click inserts; a wrapping item also has `wrap`,
 * which puts a given text where the x of its TeX stands (so `tex` is `wrap("x")`).
 */
export interface PaletteItem {
  glyph: string;
  label: string;
  tex: string;
  wrap?: (inner: string) => string;
}

export type MathBuilder = "matrix" | "truthTable";

export interface MathTabEntry {
  id: MathTab;
  label: string;
  items?: readonly PaletteItem[];
  builder?: MathBuilder;
}

/** A plain item: its TeX as given. */
const item = (glyph: string, label: string, tex: string): PaletteItem => ({ glyph, label, tex });
/** An item whose TeX is followed by one space, so the next symbol does not run into it. */
const spaced = (glyph: string, label: string, tex: string): PaletteItem => ({ glyph, label, tex: `${tex} ` });
/** A wrapping item: `before` x `after`, where selected text takes the place of the x. */
const wraps = (glyph: string, label: string, before: string, after: string): PaletteItem => ({
  glyph,
  label,
  tex: `${before}x${after}`,
  wrap: (inner) => `${before}${inner}${after}`,
});

const STRUCTURES: readonly PaletteItem[] = [
  wraps("a/b", "Fraction", "\\frac{", "}{b}"),
  wraps("xⁿ", "Power", "{", "}^{n}"),
  wraps("x²", "Square", "{", "}^{2}"),
  wraps("xₙ", "Subscript", "{", "}_{n}"),
  wraps("√x", "Square root", "\\sqrt{", "}"),
  wraps("ⁿ√x", "nth root", "\\sqrt[n]{", "}"),
  wraps("(x)", "Brackets that grow", "\\left( ", " \\right)"),
  wraps("[x]", "Square brackets", "\\left[ ", " \\right]"),
  wraps("{x}", "Curly brackets", "\\left\\{ ", " \\right\\}"),
  wraps("|x|", "Absolute value", "\\left| ", " \\right|"),
  spaced("Σ", "Sum", "\\sum_{i=1}^{n}"),
  spaced("Π", "Product", "\\prod_{i=1}^{n}"),
  item("∫ᵃᵇ", "Definite integral", "\\int_{a}^{b} f(x)\\,dx"),
  item("∫", "Integral", "\\int f(x)\\,dx"),
  spaced("∬", "Double integral", "\\iint"),
  spaced("∮", "Contour integral", "\\oint"),
  spaced("lim", "Limit", "\\lim_{x \\to 0}"),
  item("dy/dx", "Derivative", "\\frac{dy}{dx}"),
  item("d²y/dx²", "Second derivative", "\\frac{d^{2}y}{dx^{2}}"),
  item("∂", "Partial", "\\frac{\\partial f}{\\partial x}"),
  wraps("x⃗", "Vector", "\\vec{", "}"),
  wraps("AB⃗", "Vector (long)", "\\overrightarrow{", "}"),
  wraps("x̄", "Bar / mean", "\\bar{", "}"),
  wraps("x̂", "Hat / unit vector", "\\hat{", "}"),
  wraps("ẋ", "Dot", "\\dot{", "}"),
  wraps("x‾", "Overline", "\\overline{", "}"),
  wraps("ⁿCᵣ", "Combination", "{}^{", "}C_{r}"),
  wraps("ⁿPᵣ", "Permutation", "{}^{", "}P_{r}"),
  item("(ⁿᵣ)", "Binomial", "\\binom{n}{r}"),
  spaced("log", "Logarithm", "\\log_{10}"),
  spaced("ln", "Natural log", "\\ln"),
  spaced("sin", "Sine", "\\sin"),
  spaced("cos", "Cosine", "\\cos"),
  spaced("tan", "Tangent", "\\tan"),
  spaced("sin⁻¹", "Inverse sine", "\\sin^{-1}"),
  item("x°", "Degrees", "^{\\circ}"),
];

const LOGIC: readonly PaletteItem[] = [
  spaced("∧", "And", "\\land"),
  spaced("∨", "Or", "\\lor"),
  spaced("¬", "Not", "\\neg"),
  spaced("~", "Not (tilde)", "\\sim"),
  spaced("→", "Implies", "\\rightarrow"),
  spaced("↔", "If and only if", "\\leftrightarrow"),
  spaced("⇒", "Implies (double)", "\\Rightarrow"),
  spaced("⇔", "Equivalent", "\\Leftrightarrow"),
  spaced("⊕", "Exclusive or", "\\oplus"),
  spaced("∀", "For all", "\\forall"),
  spaced("∃", "There exists", "\\exists"),
  spaced("∄", "There is no", "\\nexists"),
  spaced("⊤", "True", "\\top"),
  spaced("⊥", "False", "\\bot"),
  spaced("≡", "Equivalent to", "\\equiv"),
  spaced("∴", "Therefore", "\\therefore"),
  spaced("∵", "Because", "\\because"),
  spaced("⊢", "Proves", "\\vdash"),
  spaced("⊨", "Entails", "\\models"),
  wraps("p̄", "Complement (bar)", "\\overline{", "}"),
];

const SETS: readonly PaletteItem[] = [
  spaced("∈", "Element of", "\\in"),
  spaced("∉", "Not an element of", "\\notin"),
  spaced("⊂", "Proper subset", "\\subset"),
  spaced("⊆", "Subset", "\\subseteq"),
  spaced("⊄", "Not a subset", "\\not\\subset"),
  spaced("⊃", "Superset", "\\supset"),
  spaced("⊇", "Superset or equal", "\\supseteq"),
  spaced("∪", "Union", "\\cup"),
  spaced("∩", "Intersection", "\\cap"),
  spaced("∅", "Empty set", "\\emptyset"),
  item("A′", "Complement", "^{\\prime}"),
  spaced("∖", "Set difference", "\\setminus"),
  spaced("ξ", "Universal set", "\\xi"),
  item("ℕ", "Natural numbers", "\\mathbb{N}"),
  item("ℤ", "Integers", "\\mathbb{Z}"),
  item("ℚ", "Rationals", "\\mathbb{Q}"),
  item("ℝ", "Real numbers", "\\mathbb{R}"),
  item("ℂ", "Complex numbers", "\\mathbb{C}"),
  item("{ | }", "Set builder", "\\{\\, x \\mid x > 0 \\,\\}"),
  item("n( )", "Number of elements", "n(A)"),
];

const RELATIONS: readonly PaletteItem[] = [
  spaced("±", "Plus or minus", "\\pm"),
  spaced("∓", "Minus or plus", "\\mp"),
  spaced("×", "Times", "\\times"),
  spaced("÷", "Divide", "\\div"),
  spaced("·", "Dot", "\\cdot"),
  spaced("∘", "Composition", "\\circ"),
  spaced("≤", "Less or equal", "\\leq"),
  spaced("≥", "Greater or equal", "\\geq"),
  spaced("≠", "Not equal", "\\neq"),
  spaced("≈", "Approximately", "\\approx"),
  spaced("≅", "Congruent", "\\cong"),
  spaced("∼", "Similar", "\\sim"),
  spaced("∝", "Proportional", "\\propto"),
  spaced("≪", "Much less", "\\ll"),
  spaced("≫", "Much greater", "\\gg"),
  spaced("∞", "Infinity", "\\infty"),
  spaced("∠", "Angle", "\\angle"),
  spaced("⊥", "Perpendicular", "\\perp"),
  spaced("∥", "Parallel", "\\parallel"),
  spaced("△", "Triangle", "\\triangle"),
  item("°", "Degree", "^{\\circ}"),
  item("′", "Prime", "^{\\prime}"),
  spaced("%", "Percent", "\\%"),
  spaced("…", "Dots", "\\ldots"),
  spaced("⋯", "Centre dots", "\\cdots"),
  spaced("→", "Arrow", "\\to"),
  spaced("←", "Left arrow", "\\leftarrow"),
  spaced("↦", "Maps to", "\\mapsto"),
  spaced("↑", "Up", "\\uparrow"),
  spaced("↓", "Down", "\\downarrow"),
];

const GREEK_LETTERS: readonly (readonly [string, string])[] = [
  ["α", "alpha"], ["β", "beta"], ["γ", "gamma"], ["δ", "delta"], ["ε", "epsilon"], ["ζ", "zeta"],
  ["η", "eta"], ["θ", "theta"], ["ι", "iota"], ["κ", "kappa"], ["λ", "lambda"], ["μ", "mu"],
  ["ν", "nu"], ["ξ", "xi"], ["π", "pi"], ["ρ", "rho"], ["σ", "sigma"], ["τ", "tau"],
  ["υ", "upsilon"], ["φ", "phi"], ["χ", "chi"], ["ψ", "psi"], ["ω", "omega"], ["Γ", "Gamma"],
  ["Δ", "Delta"], ["Θ", "Theta"], ["Λ", "Lambda"], ["Ξ", "Xi"], ["Π", "Pi"], ["Σ", "Sigma"],
  ["Φ", "Phi"], ["Ψ", "Psi"], ["Ω", "Omega"],
];
const GREEK: readonly PaletteItem[] = GREEK_LETTERS.map(([glyph, name]) => spaced(glyph, name, `\\${name}`));

const SCIENCE: readonly PaletteItem[] = [
  spaced("⇌", "Reversible reaction", "\\rightleftharpoons"),
  spaced("→ᵀ", "Arrow with condition", "\\xrightarrow{\\Delta}"),
  spaced("↑", "Gas given off", "\\uparrow"),
  spaced("↓", "Precipitate", "\\downarrow"),
  wraps("H₂O", "Formula (subscript)", "\\mathrm{", "}_{2}"),
  item("Ca²⁺", "Ion charge", "\\mathrm{Ca}^{2+}"),
  item("m s⁻¹", "Speed unit", "\\mathrm{m\\,s^{-1}}"),
  item("m s⁻²", "Acceleration unit", "\\mathrm{m\\,s^{-2}}"),
  item("kg m⁻³", "Density unit", "\\mathrm{kg\\,m^{-3}}"),
  item("×10ⁿ", "Standard form", "\\times 10^{n}"),
  spaced("Ω", "Ohm", "\\Omega"),
  spaced("μ", "Micro", "\\mu"),
  spaced("Å", "Angstrom", "\\mathring{A}"),
  spaced("ℏ", "h-bar", "\\hbar"),
  spaced("Δ", "Change in", "\\Delta"),
  item("°C", "Degrees Celsius", "^{\\circ}\\mathrm{C}"),
];

/** The dialog's tabs, in the order of the tab strip. */
export const MATH_TABS: readonly MathTabEntry[] = [
  { id: "structures", label: "Structures", items: STRUCTURES },
  { id: "matrix", label: "Matrix", builder: "matrix" },
  { id: "logic", label: "Logic", items: LOGIC, builder: "truthTable" },
  { id: "sets", label: "Sets", items: SETS },
  { id: "relations", label: "Operators", items: RELATIONS },
  { id: "greek", label: "Greek", items: GREEK },
  { id: "science", label: "Science", items: SCIENCE },
];

/** The tab to open: `tab` when it names one, else "structures". */
export function mathTabOrDefault(tab: unknown): MathTab {
  return MATH_TABS.find((t) => t.id === tab)?.id ?? "structures";
}

/** A palette button's tooltip: its label, with a note when it wraps selected text. */
export function paletteTooltip(entry: PaletteItem): string {
  return entry.wrap ? `${entry.label} (wraps selected text)` : entry.label;
}

/** Text of a box after an insertion, and where its caret goes (just after the inserted TeX). */
export interface Insertion {
  text: string;
  caret: number;
}

/**
 * Puts `entry` into `text` in place of the selection `start`..`end` (character offsets, clamped to
 * the text; a reversed range is taken in order). A wrapping item wraps the trimmed selected text
 * when that is not blank; otherwise the item's own TeX goes in, replacing a blank selection.
 */
export function insertAt(text: string, start: number, end: number, entry: Pick<PaletteItem, "tex" | "wrap">): Insertion {
  const clamp = (n: number) => Math.min(Math.max(0, Number.isFinite(n) ? Math.trunc(n) : text.length), text.length);
  const from = Math.min(clamp(start), clamp(end));
  const to = Math.max(clamp(start), clamp(end));
  const selected = text.slice(from, to);
  const inserted = entry.wrap && selected.trim() !== "" ? entry.wrap(selected.trim()) : entry.tex;
  return { text: text.slice(0, from) + inserted + text.slice(to), caret: from + inserted.length };
}

export type MatrixStyle = "pmatrix" | "bmatrix" | "vmatrix" | "Bmatrix" | "matrix" | "augmented" | "cases";

/** The matrix builder's bracket kinds, in the order of their chips. */
export const MATRIX_STYLES: readonly { id: MatrixStyle; chip: string; tooltip: string }[] = [
  { id: "pmatrix", chip: "( )", tooltip: "Round brackets" },
  { id: "bmatrix", chip: "[ ]", tooltip: "Square brackets" },
  { id: "vmatrix", chip: "| |", tooltip: "Determinant" },
  { id: "Bmatrix", chip: "{ }", tooltip: "Curly brackets" },
  { id: "matrix", chip: "none", tooltip: "No brackets" },
  { id: "augmented", chip: "[ | ]", tooltip: "Augmented matrix (last column after a bar)" },
  { id: "cases", chip: "{ cases", tooltip: "Simultaneous equations (one per row)" },
];

export const MAX_MATRIX_SIZE = 6;
export const MAX_TRUTH_VARIABLES = 5;

export type MatrixGrid = readonly (readonly string[])[];

/**
 * The TeX of a grid in a style. Empty rows are ignored (no rows: ""); cells are trimmed. `cases`
 * joins each row's non-empty cells with a space; `augmented` is an array with a bar before the last
 * column; any other style is that environment, with unknown styles taken as `pmatrix`.
 */
export function buildMatrixLatex(grid: MatrixGrid, style: string): string {
  const rows = grid.filter((row) => row.length > 0).map((row) => row.map((cell) => cell.trim()));
  if (rows.length === 0) return "";
  if (style === "cases") {
    const body = rows.map((row) => row.filter((cell) => cell !== "").join(" ")).join(" \\\\ ");
    return `\\begin{cases} ${body} \\end{cases}`;
  }
  const body = rows.map((row) => row.join(" & ")).join(" \\\\ ");
  if (style === "augmented") {
    const columns = Math.max(...rows.map((row) => row.length));
    const spec = columns === 1 ? "c" : `${"c".repeat(columns - 1)}|c`;
    return `\\left[\\begin{array}{${spec}} ${body} \\end{array}\\right]`;
  }
  const environment = MATRIX_STYLES.some((s) => s.id === style) ? style : "pmatrix";
  return `\\begin{${environment}} ${body} \\end{${environment}}`;
}

const clampSize = (n: number) => Math.min(MAX_MATRIX_SIZE, Math.max(1, Number.isFinite(n) ? Math.trunc(n) : 1));

/** The grid at `rows` × `columns` (each clamped to 1..6): cells keep their place, new ones are empty. */
export function resizeGrid(grid: MatrixGrid, rows: number, columns: number): string[][] {
  const height = clampSize(rows);
  const width = clampSize(columns);
  return Array.from({ length: height }, (_, r) => Array.from({ length: width }, (_, c) => grid[r]?.[c] ?? ""));
}

/** An empty grid of `rows` × `columns`. */
export function emptyGrid(rows: number, columns: number): string[][] {
  return resizeGrid([], rows, columns);
}

/** Variable names in the order typed: split at spaces, commas and semicolons, repeats dropped, at most 5. */
export function parseVariables(text: string): string[] {
  const names: string[] = [];
  for (const name of text.split(/[\s,;]+/)) {
    if (names.length === MAX_TRUTH_VARIABLES) break;
    if (name !== "" && !names.includes(name)) names.push(name);
  }
  return names;
}

/** The builder's count line, e.g. "2 variables, 4 rows (up to 5)". */
export function truthTableCountText(variables: number): string {
  const rows = 2 ** variables;
  return `${variables} ${variables === 1 ? "variable" : "variables"}, ${rows} ${rows === 1 ? "row" : "rows"} (up to ${MAX_TRUTH_VARIABLES})`;
}

/** The value labels on offer: true label, false label. */
export const TRUTH_LABELS: readonly (readonly [string, string])[] = [
  ["T", "F"],
  ["1", "0"],
];

/**
 * The value rows for `count` variables (clamped to 0..5): 2^count rows, the first all true and the
 * last all false, the first variable changing slowest.
 */
export function truthTableRows(count: number, trueLabel: string, falseLabel: string): string[][] {
  const n = Math.min(MAX_TRUTH_VARIABLES, Math.max(0, Number.isFinite(count) ? Math.trunc(count) : 0));
  return Array.from({ length: 2 ** n }, (_, i) => Array.from({ length: n }, (_, v) => ((i >> (n - 1 - v)) & 1 ? falseLabel : trueLabel)));
}

const escapeHtml = (text: string) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const formulaCell = (tex: string) => `<th><span data-latex="${escapeHtml(tex)}" data-type="inline-math"></span></th>`;

/**
 * The truth table as answer HTML: a header row of formulas (the variables, then the non-blank extra
 * headings), one row per combination of values with an empty cell per extra heading, and an empty
 * paragraph after the table. No variables give "".
 */
export function buildTruthTableHtml(variables: readonly string[], headings: readonly string[], labels: readonly [string, string]): string {
  const names = variables.slice(0, MAX_TRUTH_VARIABLES);
  if (names.length === 0) return "";
  const extra = headings.map((h) => h.trim()).filter((h) => h !== "");
  const head = `<tr>${[...names, ...extra].map(formulaCell).join("")}</tr>`;
  const body = truthTableRows(names.length, labels[0], labels[1])
    .map((row) => `<tr>${row.map((value) => `<td><p>${escapeHtml(value)}</p></td>`).join("")}${"<td><p></p></td>".repeat(extra.length)}</tr>`)
    .join("");
  return `<table><tbody>${head}${body}</tbody></table><p></p>`;
}
