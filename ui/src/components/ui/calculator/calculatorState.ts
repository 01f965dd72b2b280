// The calculator's state and the one step per intent of the student: which text a key enters,
// what "=" leaves behind, the memory and the angle switch, and which stored keys each step writes.
// Evaluation itself happens outside (it needs the evaluator); its outcome comes in as an intent.
import type { AngleMode, EvalOutcome } from "./evaluate";

export type { AngleMode };

export const CALC_STORAGE_KEYS = {
  expression: "calcExpr",
  result: "calcResult",
  memory: "calcMemory",
  angleMode: "calcAngleMode",
} as const;

type CalcStorageKey = (typeof CALC_STORAGE_KEYS)[keyof typeof CALC_STORAGE_KEYS];

/** One change to local storage a step asks for: write `value`, or remove the key. */
export type CalcStorageOp = { key: CalcStorageKey; value: string } | { key: CalcStorageKey; remove: true };

export interface CalcState {
  expression: string;
  /** The result line: a number's text, "Error: …", or empty. */
  result: string;
  memory: number;
  angleMode: AngleMode;
  /** Set by "=" and Enter, success or failure; ended by starting anew, continuing, "MR" and "Clear". */
  justEvaluated: boolean;
  /** The last evaluation failed, so the result line holds an error, not a number. */
  failed: boolean;
}

export type CalcIntent =
  /** An on-screen entering key (not "=" or "Clear"), with the text it enters. */
  | { type: "key"; text: string }
  /** A keyboard entering key, with the text it enters. */
  | { type: "typed"; text: string }
  | { type: "backspace" }
  | { type: "evaluated"; outcome: EvalOutcome }
  | { type: "clear" }
  | { type: "memoryAdd" }
  | { type: "memorySubtract" }
  | { type: "memoryRecall" }
  | { type: "memoryClear" }
  | { type: "toggleAngle" };

export interface CalcKey {
  label: string;
  /** The text the key enters; absent for "=". */
  text?: string;
}

export const CALC_SCIENTIFIC_KEYS: CalcKey[] = [
  { label: "sin", text: "sin(" },
  { label: "cos", text: "cos(" },
  { label: "tan", text: "tan(" },
  { label: "log", text: "log10(" },
  { label: "√", text: "√(" },
  { label: "π", text: "π" },
  { label: "^", text: "^" },
  { label: "%", text: "%" },
];

export const CALC_BASIC_KEYS: CalcKey[] = [
  ..."789/456*123-0.".split("").map((c) => ({ label: c, text: c })),
  { label: "=" },
  { label: "+", text: "+" },
];

/** What a keyboard key does while the calculator has the keys: enter a text, evaluate, erase, or nothing (null). */
export function calcKeyboardAction(key: string): { type: "typed"; text: string } | { type: "evaluate" } | { type: "backspace" } | null {
  if (key === "Enter") return { type: "evaluate" };
  if (key === "Backspace") return { type: "backspace" };
  if (key.length !== 1) return null;
  if (/[0-9+\-*/().%^]/.test(key)) return { type: "typed", text: key };
  const word = ({ s: "sin(", c: "cos(", t: "tan(", l: "log10(", q: "sqrt(", p: "π" } as Record<string, string>)[key.toLowerCase()];
  return word ? { type: "typed", text: word } : null;
}

/**
 * True when the focus keeps its own keys: a text box, a multi-line box or an editable area (the
 * answer editor, the notes, the maths dialog's fields). The calculator then leaves the key alone.
 */
export function calcFocusKeepsKeys(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).closest !== "function") return false;
  const element = target as HTMLElement;
  if (element.tagName === "TEXTAREA") return true;
  if (element.tagName === "INPUT") {
    const type = ((element as HTMLInputElement).type || "text").toLowerCase();
    return !["button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset", "submit"].includes(type);
  }
  return element.isContentEditable === true || element.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

const set = (key: CalcStorageKey, value: string): CalcStorageOp => ({ key, value });
const remove = (key: CalcStorageKey): CalcStorageOp => ({ key, remove: true });

/** The result line read as a number for the memory: 0 for an error text, an empty line or NaN. */
export function calcResultNumber(result: string): number {
  const value = Number(result);
  return result.trim() === "" || Number.isNaN(value) ? 0 : value;
}

/** The memory as the memory bar and "MR" show it; not rounded. */
export const calcMemoryText = (memory: number) => String(memory);

function withExpression(state: CalcState, next: Partial<CalcState>): { state: CalcState; storage: CalcStorageOp[] } {
  const updated = { ...state, ...next };
  return { state: updated, storage: [set(CALC_STORAGE_KEYS.expression, updated.expression)] };
}

/** The state after one intent and the local-storage changes that go with it. Pure. */
export function calcStep(state: CalcState, intent: CalcIntent): { state: CalcState; storage: CalcStorageOp[] } {
  switch (intent.type) {
    case "key": {
      const { text } = intent;
      if (state.justEvaluated && /[0-9√π(]/.test(text)) {
        return withExpression(state, { expression: text, result: "", justEvaluated: false, failed: false });
      }
      if (state.justEvaluated && /[+\-*/^]/.test(text)) {
        // After a failure there is no number to go on from: the operator goes on the expression
        // kept for correcting, and the error line is cleared.
        return state.failed
          ? withExpression(state, { expression: state.expression + text, result: "", justEvaluated: false, failed: false })
          : withExpression(state, { expression: state.result + text, justEvaluated: false });
      }
      return withExpression(state, { expression: state.expression + text });
    }
    case "typed":
      return state.justEvaluated
        ? withExpression(state, { expression: intent.text, result: "", justEvaluated: false, failed: false })
        : withExpression(state, { expression: state.expression + intent.text });
    case "backspace":
      return withExpression(state, { expression: state.expression.slice(0, -1) });
    case "evaluated": {
      const { outcome } = intent;
      if (outcome.kind === "empty") return { state, storage: [] };
      if (outcome.kind === "error") {
        return { state: { ...state, result: `Error: ${outcome.message}`, justEvaluated: true, failed: true }, storage: [] };
      }
      return {
        state: { ...state, expression: outcome.text, result: outcome.text, justEvaluated: true, failed: false },
        storage: [set(CALC_STORAGE_KEYS.expression, outcome.text), set(CALC_STORAGE_KEYS.result, outcome.text)],
      };
    }
    case "clear":
      return {
        state: { ...state, expression: "", result: "", justEvaluated: false, failed: false },
        storage: [remove(CALC_STORAGE_KEYS.expression), remove(CALC_STORAGE_KEYS.result)],
      };
    case "memoryAdd":
    case "memorySubtract": {
      const change = calcResultNumber(state.result);
      const memory = intent.type === "memoryAdd" ? state.memory + change : state.memory - change;
      return { state: { ...state, memory }, storage: [set(CALC_STORAGE_KEYS.memory, calcMemoryText(memory))] };
    }
    case "memoryRecall": {
      const text = calcMemoryText(state.memory);
      return state.justEvaluated
        ? withExpression(state, { expression: text, result: "", justEvaluated: false, failed: false })
        : withExpression(state, { expression: state.expression + text });
    }
    case "memoryClear":
      return { state: { ...state, memory: 0 }, storage: [remove(CALC_STORAGE_KEYS.memory)] };
    case "toggleAngle": {
      const angleMode: AngleMode = state.angleMode === "deg" ? "rad" : "deg";
      return { state: { ...state, angleMode }, storage: [set(CALC_STORAGE_KEYS.angleMode, angleMode)] };
    }
    default:
      throw new Error(`Unknown calculator intent: ${JSON.stringify(intent satisfies never)}`);
  }
}

/** The stored values of the calculator, as read from local storage (null when missing). */
export type CalcStored = Record<CalcStorageKey, string | null>;

/**
 * The calculator's state from its stored values: missing or unreadable ones give the defaults
 * (empty expression and result, memory 0, degrees), and are listed in `unreadable` so the caller
 * can remove them. Never throws.
 */
export function restoreCalcState(stored: Partial<CalcStored>): { state: CalcState; unreadable: CalcStorageKey[] } {
  const unreadable: CalcStorageKey[] = [];
  const text = (key: CalcStorageKey) => {
    const value = stored[key];
    if (value === undefined || value === null) return "";
    if (typeof value === "string") return value;
    unreadable.push(key);
    return "";
  };
  const expression = text(CALC_STORAGE_KEYS.expression);
  const result = text(CALC_STORAGE_KEYS.result);

  let memory = 0;
  const memoryText = text(CALC_STORAGE_KEYS.memory);
  if (memoryText.trim() !== "") {
    const value = Number(memoryText);
    if (Number.isNaN(value)) unreadable.push(CALC_STORAGE_KEYS.memory);
    else memory = value;
  }

  let angleMode: AngleMode = "deg";
  const angleText = text(CALC_STORAGE_KEYS.angleMode);
  if (angleText === "deg" || angleText === "rad") angleMode = angleText;
  else if (angleText !== "") unreadable.push(CALC_STORAGE_KEYS.angleMode);

  return { state: { expression, result, memory, angleMode, justEvaluated: false, failed: false }, unreadable };
}
