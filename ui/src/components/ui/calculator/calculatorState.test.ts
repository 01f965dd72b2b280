import { describe, expect, it } from "vitest";
import {
  calcFocusKeepsKeys,
  calcKeyboardAction,
  calcResultNumber,
  calcStep,
  restoreCalcState,
  CALC_BASIC_KEYS,
  CALC_SCIENTIFIC_KEYS,
  type CalcIntent,
  type CalcState,
  type CalcStorageOp,
} from "./calculatorState";
import { calcEvaluate } from "./evaluate";

const fresh: CalcState = { expression: "", result: "", memory: 0, angleMode: "deg", justEvaluated: false, failed: false };

type Press = string;

/**
 * Drives the calculator as the window does: "=" and "Enter" evaluate, "Clear", "M+", "M-", "MR",
 * "MC", "DEG" are their buttons, "kb:x" is the keyboard key x, anything else an on-screen key's label.
 */
function press(start: CalcState, presses: Press[]): { state: CalcState; storage: CalcStorageOp[] } {
  let state = start;
  let storage: CalcStorageOp[] = [];
  const allKeys = [...CALC_SCIENTIFIC_KEYS, ...CALC_BASIC_KEYS];
  for (const p of presses) {
    let intent: CalcIntent;
    if (p === "=" || p === "kb:Enter") intent = { type: "evaluated", outcome: calcEvaluate(state.expression, state.angleMode) };
    else if (p === "Clear") intent = { type: "clear" };
    else if (p === "M+") intent = { type: "memoryAdd" };
    else if (p === "M-") intent = { type: "memorySubtract" };
    else if (p === "MR") intent = { type: "memoryRecall" };
    else if (p === "MC") intent = { type: "memoryClear" };
    else if (p === "DEG") intent = { type: "toggleAngle" };
    else if (p.startsWith("kb:")) {
      const action = calcKeyboardAction(p.slice(3));
      if (!action) throw new Error(`no keyboard action for ${p}`);
      intent = action.type === "evaluate" ? { type: "evaluated", outcome: calcEvaluate(state.expression, state.angleMode) } : action;
    } else {
      const key = allKeys.find((k) => k.label === p);
      if (!key?.text) throw new Error(`no key ${p}`);
      intent = { type: "key", text: key.text };
    }
    ({ state, storage } = calcStep(state, intent));
  }
  return { state, storage };
}

const lines = (state: CalcState) => [state.expression, state.result];

describe("calcStep: keys and evaluation", () => {
  it.each<[string, Press[], string, string]>([
    ["2+3 =", ["2", "+", "3", "="], "5", "5"],
    ["then * 2 = continues from the result", ["2", "+", "3", "=", "*", "2", "="], "10", "10"],
    ["a digit after = starts anew", ["2", "+", "3", "=", "7"], "7", ""],
    ["sin after = starts anew", ["9", "=", "sin"], "sin(", ""],
    ["log after = starts anew", ["9", "=", "log"], "log10(", ""],
    ["√ after = starts anew", ["9", "=", "√"], "√(", ""],
    ["π after = starts anew", ["9", "=", "π"], "π", ""],
    ["on-screen + after = continues", ["9", "=", "+"], "9+", "9"],
    ["^ after = continues", ["3", "=", "^", "2", "="], "9", "9"],
    [". after = is appended", ["9", "=", "."], "9.", "9"],
    ["% after = is appended", ["5", "0", "=", "%", "="], "0.5", "0.5"],
    ["keyboard 5 after = starts anew", ["2", "=", "kb:5"], "5", ""],
    ["keyboard + after = starts anew", ["2", "=", "kb:+"], "+", ""],
    ["keyboard letters enter functions", ["kb:s", "kb:3", "kb:0", "kb:Enter"], "0.5", "0.5"],
    ["keyboard q and p", ["kb:Q", "kb:4", "kb:)", "kb:p"], "sqrt(4)π", ""],
    ["keyboard l", ["kb:l", "kb:1", "kb:0", "kb:0", "kb:Enter"], "2", "2"],
    ["backspace removes the last character", ["1", "2", "3", "kb:Backspace"], "12", ""],
    ["sin(30 = closes the bracket", ["sin", "3", "0", "="], "0.5", "0.5"],
    ["angle switch", ["DEG", "sin", "π", "="], "0", "0"],
    ["2π", ["2", "π", "="], "6.28318530718", "6.28318530718"],
    ["200+10%", ["2", "0", "0", "+", "1", "0", "%", "="], "220", "220"],
    ["Clear", ["2", "+", "=", "Clear"], "", ""],
  ])("%s", (_name, presses, expression, result) => {
    expect(lines(press(fresh, presses).state)).toEqual([expression, result]);
  });

  it("a failed evaluation keeps the expression and shows the error", () => {
    const { state, storage } = press(fresh, ["2", "kb:)", "="]);
    expect(state).toMatchObject({ expression: "2)", result: "Error: Unexpected operator ) (char 2)", justEvaluated: true });
    expect(storage).toEqual([]);
  });

  it.each<[string, Press[], string, string]>([
    ["an operator goes on the kept expression and clears the error", ["2", "kb:)", "=", "+"], "2)+", ""],
    ["a digit starts anew", ["2", "kb:)", "=", "4"], "4", ""],
    ["the keyboard starts anew", ["2", "kb:)", "=", "kb:*"], "*", ""],
  ])("after a failure, %s", (_name, presses, expression, result) => {
    expect(lines(press(fresh, presses).state)).toEqual([expression, result]);
  });

  it("= on an empty expression changes nothing and stores nothing", () => {
    expect(press(fresh, ["="])).toEqual({ state: fresh, storage: [] });
  });

  it("a result in exponent form can be continued", () => {
    expect(lines(press(fresh, ["1", "0", "^", "2", "1", "=", "*", "2", "="]).state)).toEqual(["2e+21", "2e+21"]);
    expect(lines(press(fresh, ["1", "/", "0", "=", "-", "1", "="]).state)).toEqual(["Infinity", "Infinity"]);
  });
});

describe("calcStep: memory", () => {
  it.each<[string, Press[], number, string]>([
    ["M+ adds the result", ["5", "=", "M+", "3", "=", "M+"], 8, "3"],
    ["M- subtracts it", ["5", "=", "M-"], -5, "5"],
    ["M+ after an error adds 0", ["2", "kb:)", "=", "M+"], 0, "2)"],
    ["M+ with an empty result adds 0", ["M+"], 0, ""],
    ["M+ of NaN adds 0", ["0", "/", "0", "=", "M+"], 0, "NaN"],
    ["MR after = replaces the expression", ["7", "=", "M+", "1", "=", "MR"], 7, "7"],
    ["MR while editing appends", ["7", "=", "M+", "2", "*", "MR"], 7, "2*7"],
    ["MC", ["7", "=", "M+", "MC"], 0, "7"],
  ])("%s", (_name, presses, memory, expression) => {
    const { state } = press(fresh, presses);
    expect(state.memory).toBe(memory);
    expect(state.expression).toBe(expression);
  });

  it("memory keeps its unrounded value", () => {
    const { state } = calcStep({ ...fresh, memory: 0.1, result: "0.2" }, { type: "memoryAdd" });
    expect(state.memory).toBe(0.30000000000000004);
  });
});

describe("calcStep: what each step stores", () => {
  it.each<[string, CalcState, CalcIntent, CalcStorageOp[]]>([
    ["a key writes the expression", fresh, { type: "key", text: "7" }, [{ key: "calcExpr", value: "7" }]],
    ["backspace to empty writes the empty expression", { ...fresh, expression: "7" }, { type: "backspace" }, [{ key: "calcExpr", value: "" }]],
    [
      "a success writes expression and result",
      { ...fresh, expression: "1+1" },
      { type: "evaluated", outcome: { kind: "value", value: 2, text: "2" } },
      [
        { key: "calcExpr", value: "2" },
        { key: "calcResult", value: "2" },
      ],
    ],
    ["a failure writes nothing", { ...fresh, expression: "2)" }, { type: "evaluated", outcome: { kind: "error", message: "x" } }, []],
    [
      "Clear removes expression and result",
      { ...fresh, expression: "2", result: "2" },
      { type: "clear" },
      [
        { key: "calcExpr", remove: true },
        { key: "calcResult", remove: true },
      ],
    ],
    ["M+ writes the memory", { ...fresh, result: "2.5" }, { type: "memoryAdd" }, [{ key: "calcMemory", value: "2.5" }]],
    ["MC removes the memory", { ...fresh, memory: 4 }, { type: "memoryClear" }, [{ key: "calcMemory", remove: true }]],
    ["the angle switch writes the mode", fresh, { type: "toggleAngle" }, [{ key: "calcAngleMode", value: "rad" }]],
    ["and back", { ...fresh, angleMode: "rad" }, { type: "toggleAngle" }, [{ key: "calcAngleMode", value: "deg" }]],
  ])("%s", (_name, state, intent, storage) => {
    expect(calcStep(state, intent).storage).toEqual(storage);
  });
});

describe("calcKeyboardAction", () => {
  it.each([
    ["Enter", { type: "evaluate" }],
    ["Backspace", { type: "backspace" }],
    ["7", { type: "typed", text: "7" }],
    ["(", { type: "typed", text: "(" }],
    ["^", { type: "typed", text: "^" }],
    ["%", { type: "typed", text: "%" }],
    ["c", { type: "typed", text: "cos(" }],
    ["C", { type: "typed", text: "cos(" }],
    ["T", { type: "typed", text: "tan(" }],
    ["L", { type: "typed", text: "log10(" }],
    ["P", { type: "typed", text: "π" }],
    ["x", null],
    ["e", null],
    ["=", null],
    [" ", null],
    ["ArrowLeft", null],
    ["Escape", null],
    ["F5", null],
  ])("%s gives %j", (key, action) => {
    expect(calcKeyboardAction(key)).toEqual(action);
  });
});

describe("calcFocusKeepsKeys", () => {
  const make = (html: string, selector: string) => {
    document.body.innerHTML = html;
    return document.querySelector(selector);
  };
  it.each([
    ["a text box", '<input id="t">', "#t", true],
    ["a search box", '<input id="t" type="search">', "#t", true],
    ["a multi-line box", '<textarea id="t"></textarea>', "#t", true],
    ["an editable area", '<div contenteditable="true"><p id="t">x</p></div>', "#t", true],
    ["the editable root", '<div id="t" contenteditable="true"></div>', "#t", true],
    ["a switched-off editable area", '<div contenteditable="false"><p id="t">x</p></div>', "#t", false],
    ["a radio button", '<input id="t" type="radio">', "#t", false],
    ["a button", '<button id="t">7</button>', "#t", false],
    ["the page", "", "body", false],
  ])("%s: %s", (_name, html, selector, keeps) => {
    expect(calcFocusKeepsKeys(make(html, selector))).toBe(keeps);
  });
  it("no target", () => {
    expect(calcFocusKeepsKeys(null)).toBe(false);
  });
});

describe("calcResultNumber", () => {
  it.each([
    ["5", 5],
    ["-2.5", -2.5],
    ["1e+21", 1e21],
    ["Infinity", Infinity],
    ["", 0],
    ["Error: Value expected (char 1)", 0],
    ["NaN", 0],
  ])("%j reads as %s", (result, value) => {
    expect(calcResultNumber(result)).toBe(value);
  });
});

describe("restoreCalcState", () => {
  it("nothing stored gives the defaults", () => {
    expect(restoreCalcState({})).toEqual({ state: fresh, unreadable: [] });
  });

  it("every stored value comes back", () => {
    expect(restoreCalcState({ calcExpr: "2*3", calcResult: "6", calcMemory: "-1.5", calcAngleMode: "rad" }).state).toEqual({
      ...fresh,
      expression: "2*3",
      result: "6",
      memory: -1.5,
      angleMode: "rad",
    });
  });

  it.each<[string, Record<string, unknown>, Partial<CalcState>, string[]]>([
    ["a memory that is no number", { calcMemory: "abc" }, { memory: 0 }, ["calcMemory"]],
    ["a memory of NaN", { calcMemory: "NaN" }, { memory: 0 }, ["calcMemory"]],
    ["a blank memory", { calcMemory: "  " }, { memory: 0 }, []],
    ["an infinite memory", { calcMemory: "Infinity" }, { memory: Infinity }, []],
    ["an unknown angle mode", { calcAngleMode: "grad" }, { angleMode: "deg" }, ["calcAngleMode"]],
    ["an angle mode stored as JSON", { calcAngleMode: '"rad"' }, { angleMode: "deg" }, ["calcAngleMode"]],
    ["an angle mode in capitals", { calcAngleMode: "RAD" }, { angleMode: "deg" }, ["calcAngleMode"]],
    ["a value that is no text", { calcExpr: 12, calcResult: {} }, { expression: "", result: "" }, ["calcExpr", "calcResult"]],
    ["null values", { calcExpr: null, calcMemory: null, calcAngleMode: null }, {}, []],
  ])("%s falls back", (_name, stored, expected, unreadable) => {
    const restored = restoreCalcState(stored as never);
    expect(restored.state).toEqual({ ...fresh, ...expected });
    expect(restored.unreadable).toEqual(unreadable);
  });
});
