import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { Calculator } from "./Calculator";

const expressionLine = () => screen.getByTestId("calc-expression").textContent;
const resultLine = () => screen.getByTestId("calc-result").textContent;
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const key = (k: string, target: Element = document.body) => fireEvent.keyDown(target, { key: k });

async function openCalculator() {
  fireEvent.click(screen.getByRole("button", { name: "Open Calculator" }));
  await screen.findByRole("region", { name: "Scientific Calculator" }, { timeout: 15000 });
}

beforeEach(() => localStorage.clear());

// The first opening loads the calculator's code, which takes a while on a busy machine.
describe("ScientificCalculator in the exam header", { timeout: 30000 }, () => {
  it("opens from its toggle, computes with the keys and stores what it shows", async () => {
    render(<Calculator />);
    expect(screen.queryByRole("region", { name: "Scientific Calculator" })).toBeNull();
    await openCalculator();
    expect(screen.getByRole("button", { name: "Close Calculator" })).toBeTruthy();
    expect(expressionLine()).toBe("0");

    for (const k of ["2", "+", "3", "="]) click(k);
    expect([expressionLine(), resultLine()]).toEqual(["5", "5"]);
    for (const k of ["*", "2", "="]) click(k);
    expect([expressionLine(), resultLine()]).toEqual(["10", "10"]);
    click("M+");
    click("DEG");
    expect(screen.getByTestId("calc-memory").textContent).toBe("Mem: 10");
    expect(screen.getByRole("button", { name: "RAD" })).toBeTruthy();
    expect({ ...localStorage }).toMatchObject({
      calcExpr: "10",
      calcResult: "10",
      calcMemory: "10",
      calcAngleMode: "rad",
    });
    expect(JSON.parse(localStorage.getItem("calcLayout") ?? "null")).toEqual({ x: 614, y: 248, width: 300, height: 500 });

    click("Clear");
    expect([expressionLine(), resultLine()]).toEqual(["0", ""]);
    expect(localStorage.getItem("calcExpr")).toBeNull();
    expect(localStorage.getItem("calcResult")).toBeNull();
  });

  it("takes keys from the page but never from a text box, a multi-line box or an editable area", async () => {
    render(
      <>
        <div contentEditable suppressContentEditableWarning data-testid="editor">
          <p>answer</p>
        </div>
        <textarea data-testid="comment" />
        <input data-testid="field" />
        <Calculator />
      </>,
    );
    await openCalculator();
    for (const k of ["s", "3", "0", ")"]) key(k);
    expect(expressionLine()).toBe("sin(30)");

    for (const target of ["editor", "comment", "field"]) {
      const event = new KeyboardEvent("keydown", { key: "7", bubbles: true, cancelable: true });
      act(() => void screen.getByTestId(target).dispatchEvent(event));
      expect(event.defaultPrevented).toBe(false);
    }
    const inParagraph = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    act(() => void screen.getByTestId("editor").querySelector("p")?.dispatchEvent(inParagraph));
    expect(inParagraph.defaultPrevented).toBe(false);
    expect(expressionLine()).toBe("sin(30)");

    const enter = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true, ctrlKey: true });
    act(() => void document.body.dispatchEvent(enter));
    expect(enter.defaultPrevented).toBe(true);
    expect(resultLine()).toBe("0.5");
    key("Backspace");
    expect(expressionLine()).toBe("0.");
  });

  it("closed, it leaves the keys alone and keeps its state, error line included, for the next opening", async () => {
    render(<Calculator />);
    await openCalculator();
    for (const k of ["2", ")"]) key(k);
    key("Enter");
    expect(resultLine()).toBe("Error: Unexpected operator ) (char 2)");

    fireEvent.click(screen.getByRole("button", { name: "Close Scientific Calculator window" }));
    expect(screen.queryByRole("region", { name: "Scientific Calculator" })).toBeNull();
    const typed = new KeyboardEvent("keydown", { key: "5", bubbles: true, cancelable: true });
    act(() => void document.body.dispatchEvent(typed));
    expect(typed.defaultPrevented).toBe(false);

    await openCalculator();
    expect([expressionLine(), resultLine()]).toEqual(["2)", "Error: Unexpected operator ) (char 2)"]);
  });

  it("a new exam screen starts from what was stored", async () => {
    Object.assign(localStorage, { calcExpr: "12*3", calcResult: "7", calcMemory: "4.5", calcAngleMode: "rad" });
    render(<Calculator />);
    await openCalculator();
    expect([expressionLine(), resultLine()]).toEqual(["12*3", "7"]);
    expect(screen.getByTestId("calc-memory").textContent).toBe("Mem: 4.5");
    click("sin");
    click("π");
    click("=");
    expect(resultLine()).toBe("0");
  });

  it("unreadable stored values give the defaults and are removed", async () => {
    Object.assign(localStorage, { calcMemory: "lots", calcAngleMode: "gradians", calcLayout: "{broken" });
    render(<Calculator />);
    await openCalculator();
    expect(screen.getByTestId("calc-memory").textContent).toBe("Mem: 0");
    expect(screen.getByRole("button", { name: "DEG" })).toBeTruthy();
    expect(localStorage.getItem("calcMemory")).toBeNull();
    expect(localStorage.getItem("calcAngleMode")).toBeNull();
    // jsdom's window is 1024 × 768: the default place, stored at once.
    expect(JSON.parse(localStorage.getItem("calcLayout") ?? "null")).toEqual({ x: 614, y: 248, width: 300, height: 500 });
  });

  it("a stored place outside a smaller window opens at its edge and is stored so", async () => {
    localStorage.setItem("calcLayout", JSON.stringify({ x: 1000, y: 600, width: "320px", height: "400px" }));
    render(<Calculator />);
    await openCalculator();
    expect(JSON.parse(localStorage.getItem("calcLayout") ?? "null")).toEqual({ x: 704, y: 368, width: "320px", height: "400px" });
  });
});
