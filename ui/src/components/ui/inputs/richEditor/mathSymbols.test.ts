import katex from "katex";
import { describe, expect, it } from "vitest";
import {
  buildMatrixLatex,
  buildTruthTableHtml,
  insertAt,
  MATH_TABS,
  mathTabOrDefault,
  paletteTooltip,
  parseVariables,
  resizeGrid,
  truthTableCountText,
  truthTableRows,
  type PaletteItem,
} from "./mathSymbols";

const tab = (id: string) => MATH_TABS.find((t) => t.id === id);
const find = (tabId: string, label: string): PaletteItem => {
  const found = tab(tabId)?.items?.find((i) => i.label === label);
  if (!found) throw new Error(`no item ${label} on ${tabId}`);
  return found;
};

describe("tabs and palette", () => {
  it("lists the tabs in order with their item counts and builders", () => {
    expect(MATH_TABS.map((t) => [t.id, t.label, t.items?.length ?? 0, t.builder ?? null])).toEqual([
      ["structures", "Structures", 36, null],
      ["matrix", "Matrix", 0, "matrix"],
      ["logic", "Logic", 20, "truthTable"],
      ["sets", "Sets", 20, null],
      ["relations", "Operators", 30, null],
      ["greek", "Greek", 33, null],
      ["science", "Science", 16, null],
    ]);
  });

  it.each([
    ["structures", "Fraction", "\\frac{x}{b}"],
    ["structures", "Brackets that grow", "\\left( x \\right)"],
    ["structures", "Combination", "{}^{x}C_{r}"],
    ["structures", "Sum", "\\sum_{i=1}^{n} "],
    ["structures", "Definite integral", "\\int_{a}^{b} f(x)\\,dx"],
    ["structures", "Degrees", "^{\\circ}"],
    ["logic", "Complement (bar)", "\\overline{x}"],
    ["sets", "Not a subset", "\\not\\subset "],
    ["sets", "Set builder", "\\{\\, x \\mid x > 0 \\,\\}"],
    ["relations", "Percent", "\\% "],
    ["greek", "alpha", "\\alpha "],
    ["greek", "Omega", "\\Omega "],
    ["science", "Formula (subscript)", "\\mathrm{x}_{2}"],
    ["science", "Arrow with condition", "\\xrightarrow{\\Delta} "],
  ])("%s / %s inserts %s", (tabId, label, tex) => {
    expect(find(tabId, label).tex).toBe(tex);
  });

  it("a wrapping item's TeX is its wrap rule applied to x, and its tooltip says it wraps", () => {
    const wrapping = MATH_TABS.flatMap((t) => t.items ?? []).filter((i) => i.wrap);
    expect(wrapping).toHaveLength(20);
    for (const entry of wrapping) expect(entry.wrap?.("x")).toBe(entry.tex);
    expect(paletteTooltip(find("structures", "Square root"))).toBe("Square root (wraps selected text)");
    expect(paletteTooltip(find("structures", "Sum"))).toBe("Sum");
  });

  it("every item's TeX typesets without an error", () => {
    const broken = MATH_TABS.flatMap((t) => t.items ?? []).filter((i) => {
      try {
        katex.renderToString(i.tex, { throwOnError: true });
        return false;
      } catch {
        return true;
      }
    });
    expect(broken.map((i) => i.label)).toEqual([]);
  });

  it.each([
    ["matrix", "matrix"],
    ["greek", "greek"],
    ["nonsense", "structures"],
    [undefined, "structures"],
  ])("opening on %s shows %s", (given, shown) => {
    expect(mathTabOrDefault(given)).toBe(shown);
  });
});

describe("insertAt", () => {
  const fraction = find("structures", "Fraction");
  const alpha = find("greek", "alpha");
  it.each([
    ["a selection wraps", "a+b", 0, 3, fraction, "\\frac{a+b}{b}", 13],
    ["no selection inserts at the caret", "y=", 2, 2, fraction, "y=\\frac{x}{b}", 13],
    ["a selection of spaces is replaced by the item", "1  2", 1, 3, fraction, "1\\frac{x}{b}2", 12],
    ["a wrapped selection is trimmed", "( a )", 1, 4, fraction, "(\\frac{a}{b})", 12],
    ["a non-wrapping item replaces the selection", "xyz", 1, 2, alpha, "x\\alpha z", 8],
    ["a reversed range is taken in order", "abc", 3, 1, alpha, "a\\alpha ", 8],
    ["offsets beyond the text are clamped", "ab", 9, 9, alpha, "ab\\alpha ", 9],
  ])("%s", (_name, text, start, end, entry, expected, caret) => {
    expect(insertAt(text, start, end, entry)).toEqual({ text: expected, caret });
  });
});

describe("matrix builder", () => {
  it.each([
    ["augmented 2 × 3", [["a", "b", "c"], ["d", "e", "f"]], "augmented", "\\left[\\begin{array}{cc|c} a & b & c \\\\ d & e & f \\end{array}\\right]"],
    ["augmented with one column", [["a"], ["b"]], "augmented", "\\left[\\begin{array}{c} a \\\\ b \\end{array}\\right]"],
    ["augmented takes the longest row", [["a"], ["b", "c", "d"]], "augmented", "\\left[\\begin{array}{cc|c} a \\\\ b & c & d \\end{array}\\right]"],
    ["cases, one equation per row", [["2x + y = 3", ""], ["x - y = 0", ""]], "cases", "\\begin{cases} 2x + y = 3 \\\\ x - y = 0 \\end{cases}"],
    ["cases joins a row's filled cells with a space", [["x", "", "> 0"], ["", "", ""]], "cases", "\\begin{cases} x > 0 \\\\  \\end{cases}"],
    ["pmatrix trims cells and keeps empty ones", [[" 1 ", ""], ["", "4"]], "pmatrix", "\\begin{pmatrix} 1 &  \\\\  & 4 \\end{pmatrix}"],
    ["determinant", [["a", "b"], ["c", "d"]], "vmatrix", "\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}"],
    ["curly", [["1"]], "Bmatrix", "\\begin{Bmatrix} 1 \\end{Bmatrix}"],
    ["an unknown style is pmatrix", [["1"]], "weird}", "\\begin{pmatrix} 1 \\end{pmatrix}"],
    ["empty rows are ignored", [[], ["1", "2"], []], "bmatrix", "\\begin{bmatrix} 1 & 2 \\end{bmatrix}"],
    ["no rows at all", [], "bmatrix", ""],
    ["only empty rows", [[], []], "cases", ""],
  ])("%s", (_name, grid, style, expected) => {
    expect(buildMatrixLatex(grid, style)).toBe(expected);
  });

  it("a 2 × 2 grid of empty cells still gives an environment that typesets", () => {
    const tex = buildMatrixLatex([["", ""], ["", ""]], "pmatrix");
    expect(tex).toBe("\\begin{pmatrix}  &  \\\\  &  \\end{pmatrix}");
    expect(() => katex.renderToString(tex, { throwOnError: true })).not.toThrow();
  });

  it.each([
    ["grows, keeping cells", [["a", "b"], ["c", "d"]], 3, 3, [["a", "b", ""], ["c", "d", ""], ["", "", ""]]],
    ["shrinks, dropping cut-off cells", [["a", "b", "c"], ["d", "e", "f"]], 1, 2, [["a", "b"]]],
    ["clamps to at least 1 × 1", [["a", "b"]], 0, -4, [["a"]]],
    ["clamps to at most 6 × 6", [], 9, 7, Array.from({ length: 6 }, () => Array(6).fill(""))],
    ["fills ragged rows", [["a"], ["b", "c"]], 2, 2, [["a", ""], ["b", "c"]]],
  ])("resizeGrid %s", (_name, grid, rows, columns, expected) => {
    expect(resizeGrid(grid, rows, columns)).toEqual(expected);
  });

  it("shrinking then growing back does not bring lost cells back", () => {
    const small = resizeGrid([["a", "b"], ["c", "d"]], 1, 1);
    expect(resizeGrid(small, 2, 2)).toEqual([["a", ""], ["", ""]]);
  });
});

describe("truth-table builder", () => {
  it.each([
    ["p, q", ["p", "q"]],
    ["p, q r; p", ["p", "q", "r"]],
    ["  a;;b ,  c\n d\te f", ["a", "b", "c", "d", "e"]],
    ["a b c d e f", ["a", "b", "c", "d", "e"]],
    ["A A A", ["A"]],
    ["", []],
    [" , ; ", []],
  ])("parseVariables(%j)", (text, names) => {
    expect(parseVariables(text)).toEqual(names);
  });

  it.each([
    [0, "0 variables, 1 row (up to 5)"],
    [1, "1 variable, 2 rows (up to 5)"],
    [3, "3 variables, 8 rows (up to 5)"],
    [5, "5 variables, 32 rows (up to 5)"],
  ])("count text for %i variables", (n, text) => {
    expect(truthTableCountText(n)).toBe(text);
  });

  it("rows: first all true, last all false, the first variable changing slowest", () => {
    expect(truthTableRows(2, "1", "0")).toEqual([["1", "1"], ["1", "0"], ["0", "1"], ["0", "0"]]);
    expect(truthTableRows(3, "T", "F").map((r) => r.join(""))).toEqual(["TTT", "TTF", "TFT", "TFF", "FTT", "FTF", "FFT", "FFF"]);
    expect(truthTableRows(0, "T", "F")).toEqual([[]]);
    expect(truthTableRows(9, "T", "F")).toHaveLength(32);
  });

  it("builds the table for A, B with an extra heading", () => {
    const html = buildTruthTableHtml(["A", "B"], ["A \\land B", "   "], ["T", "F"]);
    const th = (tex: string) => `<th><span data-latex="${tex}" data-type="inline-math"></span></th>`;
    const row = (a: string, b: string) => `<tr><td><p>${a}</p></td><td><p>${b}</p></td><td><p></p></td></tr>`;
    expect(html).toBe(
      `<table><tbody><tr>${th("A")}${th("B")}${th("A \\land B")}</tr>${row("T", "T")}${row("T", "F")}${row("F", "T")}${row("F", "F")}</tbody></table><p></p>`,
    );
  });

  it("escapes headings, keeps at most five variables, and gives nothing without variables", () => {
    const html = buildTruthTableHtml(["a", "b", "c", "d", "e", "f"], ['x<"y">&z'], ["1", "0"]);
    expect(html).toContain('data-latex="x&lt;&quot;y&quot;&gt;&amp;z"');
    expect(html.match(/<tr>/g)).toHaveLength(33);
    expect(html).not.toContain('data-latex="f"');
    expect(buildTruthTableHtml([], ["p \\land q"], ["T", "F"])).toBe("");
  });
});
