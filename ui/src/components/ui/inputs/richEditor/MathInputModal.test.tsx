import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { MathDialogProps } from "./mathDialog";
import MathInputModal from "./MathInputModal";

function open(props: Partial<MathDialogProps> = {}) {
  const calls = { insertFormula: vi.fn(), insertHtml: vi.fn(), close: vi.fn() };
  const view = render(
    <MathInputModal
      defaultTab="structures"
      initialTex=""
      editing={false}
      selectionText=""
      defaultPlacement="inline"
      onInsertFormula={calls.insertFormula}
      onInsertHtml={calls.insertHtml}
      onClose={calls.close}
      {...props}
    />,
  );
  const formula = screen.getByLabelText("Formula (LaTeX; built by the buttons above, or type it)") as HTMLTextAreaElement;
  return { ...calls, view, formula };
}

/** Presses a palette button the way a mouse does (it acts on the press). */
const pressSymbol = (label: string) => fireEvent.mouseDown(screen.getByRole("button", { name: label }), { button: 0 });
const tab = (name: string) => fireEvent.click(screen.getByRole("tab", { name }));
const type = (box: HTMLInputElement | HTMLTextAreaElement, text: string) => {
  fireEvent.focus(box);
  fireEvent.change(box, { target: { value: text } });
  box.setSelectionRange(text.length, text.length);
};
const insertButton = () => screen.getByRole("button", { name: /^(Insert|Save) \(Ctrl\+Enter\)$/ });
const preview = (view: ReturnType<typeof render>) => view.container.querySelector(".mm-prev-box") as HTMLElement;

describe("opening", () => {
  it("starts from the selection text, focused, with the preview typeset", () => {
    const { formula, view } = open({ selectionText: "  x^2 " });
    expect(formula.value).toBe("x^2");
    expect(document.activeElement).toBe(formula);
    expect(preview(view).querySelector(".katex")).not.toBeNull();
    expect(screen.getByRole("dialog", { name: "Insert maths" }).textContent).toContain("∑ Insert maths");
  });

  it("shows the tabs in order, the asked one selected; an unknown tab opens Structures", () => {
    open({ defaultTab: "nope" as MathDialogProps["defaultTab"] });
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["Structures", "Matrix", "Logic", "Sets", "Operators", "Greek", "Science"]);
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Structures");
    expect(screen.getAllByRole("button", { name: /./ }).filter((b) => b.classList.contains("mm-sym"))).toHaveLength(36);
  });

  it("editing: the formula's TeX, Save, no placement toggle and no table insert", () => {
    const { formula, insertFormula } = open({ editing: true, initialTex: "\\alpha", selectionText: "ignored", onInsertHtml: undefined, defaultTab: "logic" });
    expect(formula.value).toBe("\\alpha");
    expect(screen.getByText("∑ Edit formula")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "On its own line" })).toBeNull();
    expect((screen.getByRole("button", { name: "Insert table into the text" }) as HTMLButtonElement).disabled).toBe(true);
    expect(insertButton().textContent).toBe("Save (Ctrl+Enter)");
    fireEvent.click(insertButton());
    expect(insertFormula).toHaveBeenCalledWith("\\alpha", "inline");
  });
});

describe("palette", () => {
  it("wraps the formula box's selection, or inserts at the caret", () => {
    const { formula } = open();
    type(formula, "a+b");
    formula.setSelectionRange(0, 3);
    pressSymbol("Fraction");
    expect(formula.value).toBe("\\frac{a+b}{b}");
    expect(formula.selectionStart).toBe(13);
    pressSymbol("Fraction");
    expect(formula.value).toBe("\\frac{a+b}{b}\\frac{x}{b}");
    tab("Greek");
    pressSymbol("alpha");
    expect(formula.value).toBe("\\frac{a+b}{b}\\frac{x}{b}\\alpha ");
    expect(document.activeElement).toBe(formula);
  });

  it("a symbol from another tab goes into the matrix cell last used, at its caret", () => {
    const { formula } = open({ defaultTab: "matrix" });
    const cell = screen.getByRole("textbox", { name: "Row 1, column 2" }) as HTMLInputElement;
    expect(cell.placeholder).toBe("a12");
    type(cell, "2+x");
    cell.setSelectionRange(1, 1);
    fireEvent.blur(cell);
    tab("Greek");
    pressSymbol("alpha");
    expect(formula.value).toBe("");
    tab("Matrix");
    const back = screen.getByRole("textbox", { name: "Row 1, column 2" }) as HTMLInputElement;
    expect(back.value).toBe("2\\alpha +x");
  });

  it("once the last box used is cut off by shrinking the grid, symbols go into the formula box", () => {
    const { formula } = open({ defaultTab: "matrix" });
    type(screen.getByRole("textbox", { name: "Row 2, column 2" }) as HTMLInputElement, "d");
    fireEvent.click(screen.getByRole("button", { name: "Fewer Rows" }));
    expect(screen.queryByRole("textbox", { name: "Row 2, column 2" })).toBeNull();
    tab("Sets");
    pressSymbol("Union");
    expect(formula.value).toBe("\\cup ");
  });

  it("a symbol goes into the extra truth-table heading in use", () => {
    const { formula } = open({ defaultTab: "logic" });
    const heading = screen.getByRole("textbox", { name: "Extra column 1" }) as HTMLInputElement;
    expect(heading.value).toBe("p \\land q");
    type(heading, "p ");
    pressSymbol("Or");
    expect(heading.value).toBe("p \\lor ");
    expect(formula.value).toBe("");
    // The variables box never becomes the target.
    fireEvent.focus(screen.getByPlaceholderText("p, q, r"));
    pressSymbol("Not");
    expect(heading.value).toBe("p \\lor \\neg ");
  });
});

describe("matrix builder", () => {
  it("builds an augmented 2 × 3 matrix into the formula box", () => {
    const { formula } = open({ defaultTab: "matrix" });
    fireEvent.click(screen.getByRole("button", { name: "More Columns" }));
    const cells = "abcdef".split("");
    cells.forEach((value, i) => type(screen.getByRole("textbox", { name: `Row ${Math.floor(i / 3) + 1}, column ${(i % 3) + 1}` }) as HTMLInputElement, value));
    fireEvent.click(screen.getByTitle("Augmented matrix (last column after a bar)"));
    fireEvent.click(screen.getByRole("button", { name: "Add to formula ↓" }));
    expect(formula.value).toBe("\\left[\\begin{array}{cc|c} a & b & c \\\\ d & e & f \\end{array}\\right]");
  });

  it("the steppers stay within 1 and 6, and cases changes the placeholders", () => {
    open({ defaultTab: "matrix" });
    const more = screen.getByRole("button", { name: "More Rows" }) as HTMLButtonElement;
    for (let i = 0; i < 8; i++) fireEvent.click(more);
    expect(more.disabled).toBe(true);
    expect(screen.getAllByRole("textbox", { name: /^Row 6, column/ })).toHaveLength(2);
    fireEvent.click(screen.getByTitle("Simultaneous equations (one per row)"));
    expect((screen.getByRole("textbox", { name: "Row 1, column 1" }) as HTMLInputElement).placeholder).toBe("2x + y = 3");
    expect((screen.getByRole("textbox", { name: "Row 1, column 2" }) as HTMLInputElement).placeholder).toBe("");
  });

  it("switching tabs keeps the cells typed", () => {
    open({ defaultTab: "matrix" });
    type(screen.getByRole("textbox", { name: "Row 1, column 1" }) as HTMLInputElement, "7");
    tab("Science");
    tab("Matrix");
    expect((screen.getByRole("textbox", { name: "Row 1, column 1" }) as HTMLInputElement).value).toBe("7");
  });
});

describe("truth-table builder", () => {
  it("counts the variables and hands the table for A, B over as HTML", () => {
    const { insertHtml: html } = open({ defaultTab: "logic" });
    const variables = screen.getByPlaceholderText("p, q, r");
    fireEvent.change(variables, { target: { value: "A, B" } });
    expect(screen.getByText("2 variables, 4 rows (up to 5)")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "1 / 0" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove column" }));
    fireEvent.click(screen.getByRole("button", { name: "Insert table into the text" }));
    expect(html).toHaveBeenCalledTimes(1);
    expect(html.mock.calls[0][0]).toBe(
      '<table><tbody><tr><th><span data-latex="A" data-type="inline-math"></span></th><th><span data-latex="B" data-type="inline-math"></span></th></tr>' +
        "<tr><td><p>1</p></td><td><p>1</p></td></tr><tr><td><p>1</p></td><td><p>0</p></td></tr><tr><td><p>0</p></td><td><p>1</p></td></tr><tr><td><p>0</p></td><td><p>0</p></td></tr></tbody></table><p></p>",
    );
  });

  it("no variables: the table cannot be inserted; + Column adds an empty heading", () => {
    open({ defaultTab: "logic" });
    fireEvent.change(screen.getByPlaceholderText("p, q, r"), { target: { value: " ,; " } });
    expect(screen.getByText("0 variables, 1 row (up to 5)")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Insert table into the text" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "+ Column" }));
    expect((screen.getByRole("textbox", { name: "Extra column 2" }) as HTMLInputElement).value).toBe("");
  });
});

describe("preview and inserting", () => {
  it("an invalid formula shows the error and cannot be inserted; a valid one goes in trimmed with its placement", () => {
    const { formula, view, insertFormula } = open();
    type(formula, "  \\frac{1}{ ");
    expect(preview(view).textContent).toMatch(/^⚠ /);
    expect(preview(view).textContent).not.toContain("KaTeX parse error");
    expect((insertButton() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(formula, { key: "Enter", ctrlKey: true });
    expect(insertFormula).not.toHaveBeenCalled();

    type(formula, "  \\frac{1}{2} ");
    fireEvent.click(screen.getByRole("button", { name: "On its own line" }));
    expect(preview(view).querySelector(".katex-display")).not.toBeNull();
    fireEvent.keyDown(formula, { key: "Enter", ctrlKey: true });
    expect(insertFormula).toHaveBeenCalledWith("\\frac{1}{2}", "block");
  });

  it("a blank formula shows the empty preview and cannot be inserted", () => {
    const { view } = open();
    expect(preview(view).textContent).toBe("the formula appears here…");
    expect((insertButton() as HTMLButtonElement).disabled).toBe(true);
  });

  it("Escape in a matrix cell does not close; Escape in the formula box, Cancel, × and the overlay do", () => {
    const { formula, close, view } = open({ defaultTab: "matrix" });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Row 1, column 1" }), { key: "Escape" });
    expect(close).not.toHaveBeenCalled();
    fireEvent.keyDown(formula, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(close).toHaveBeenCalledTimes(3);
    fireEvent.mouseDown(view.container.querySelector(".mm-overlay") as Element);
    expect(close).toHaveBeenCalledTimes(4);
  });

  it("the arrow keys move along the tab strip", () => {
    open();
    const structures = screen.getByRole("tab", { name: "Structures" });
    fireEvent.keyDown(structures, { key: "ArrowLeft" });
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Science");
    expect(document.activeElement?.textContent).toBe("Science");
  });
});
