import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { safeLocalStorage } from "../../../helpers/SafeJSONParse";
import "../../styles/ui/tools/ScientificCalculator.css";
import { FloatingToolWindow } from "../floatingWindow/FloatingToolWindow";
import { CalculatorIcon } from "../floatingWindow/toolIcons";
import type { ToolWindowProps } from "../floatingWindow/ToolToggle";
import { calculatorDefaultLayout } from "../floatingWindow/toolLayout";
import {
  CALC_BASIC_KEYS,
  CALC_SCIENTIFIC_KEYS,
  CALC_STORAGE_KEYS,
  calcFocusKeepsKeys,
  calcKeyboardAction,
  calcMemoryText,
  calcStep,
  restoreCalcState,
  type CalcIntent,
  type CalcState,
  type CalcStorageOp,
  type CalcStored,
} from "./calculatorState";
import { calcEvaluate } from "./evaluate";

export const CALC_LAYOUT_KEY = "calcLayout";

function readStored(): Partial<CalcStored> {
  const storage = safeLocalStorage();
  const stored: Partial<CalcStored> = {};
  for (const key of Object.values(CALC_STORAGE_KEYS)) {
    try {
      stored[key] = storage?.getItem(key) ?? null;
    } catch {
      stored[key] = null;
    }
  }
  return stored;
}

function applyStorage(ops: CalcStorageOp[]) {
  const storage = safeLocalStorage();
  for (const op of ops) {
    try {
      if ("remove" in op) storage?.removeItem(op.key);
      else storage?.setItem(op.key, op.value);
    } catch (error) {
      // A full storage costs the calculator only what it would show after a restart.
      console.error(`Could not store ${op.key}:`, error);
    }
  }
}

/** The calculator's state for as long as its view lives, each step mirrored to local storage. */
function useCalculator() {
  const [restored] = useState(() => restoreCalcState(readStored()));
  const [state, setState] = useState<CalcState>(restored.state);
  const current = useRef(state);

  useEffect(() => {
    applyStorage(restored.unreadable.map((key) => ({ key, remove: true })));
  }, [restored]);

  const run = useCallback((intent: CalcIntent) => {
    const { state: next, storage } = calcStep(current.current, intent);
    current.current = next;
    applyStorage(storage);
    setState(next);
  }, []);
  const evaluate = useCallback(
    () => run({ type: "evaluated", outcome: calcEvaluate(current.current.expression, current.current.angleMode) }),
    [run],
  );
  return { state, run, evaluate };
}

/** The scientific calculator in its floating window; nothing while closed, and no keyboard handling. */
export default function ScientificCalculator({ open, onClose }: ToolWindowProps) {
  const { state, run, evaluate } = useCalculator();

  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (calcFocusKeepsKeys(event.target)) return;
      // Enter on a control outside the calculator (Next, Submit) or on its close button presses
      // that control; taken for "=", it would leave a keyboard user unable to press any button
      // while the calculator is open.
      if (event.key === "Enter" && event.target instanceof Element && event.target.closest("button, a[href], select") && (!event.target.closest(".calc-window") || event.target.closest(".tool-close"))) return;
      const action = calcKeyboardAction(event.key);
      if (!action) return;
      event.preventDefault();
      if (action.type === "evaluate") evaluate();
      else run(action);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [open, run, evaluate]);

  return (
    <FloatingToolWindow
      open={open}
      storageKey={CALC_LAYOUT_KEY}
      defaultLayout={calculatorDefaultLayout}
      storeAfterViewportResize="whenChanged"
      animateClose={false}
      className="calc-window"
      title="Scientific Calculator"
      icon={<CalculatorIcon />}
      onClose={onClose}
    >
      <CalculatorBody state={state} run={run} evaluate={evaluate} />
    </FloatingToolWindow>
  );
}

function CalculatorBody({ state, run, evaluate }: ReturnType<typeof useCalculator>) {
  const expressionLine = useRef<HTMLDivElement>(null);
  // The end of a long expression, where the student types, stays in view.
  useLayoutEffect(() => {
    const line = expressionLine.current;
    if (line) line.scrollLeft = line.scrollWidth;
  }, [state.expression]);

  return (
    <div className="calc-body">
      <div className="calc-display">
        <div className="calc-expression" ref={expressionLine} data-testid="calc-expression">
          {state.expression || "0"}
        </div>
        <div className="calc-result" data-testid="calc-result" aria-live="polite">
          {state.result}
        </div>
      </div>
      <div className="calc-memory">
        <button type="button" onClick={() => run({ type: "memoryAdd" })}>
          M+
        </button>
        <button type="button" onClick={() => run({ type: "memorySubtract" })}>
          M-
        </button>
        <button type="button" onClick={() => run({ type: "memoryRecall" })}>
          MR
        </button>
        <button type="button" onClick={() => run({ type: "memoryClear" })}>
          MC
        </button>
        <span className="calc-memory-text" data-testid="calc-memory">
          Mem: {calcMemoryText(state.memory)}
        </span>
        <button type="button" className="calc-angle" onClick={() => run({ type: "toggleAngle" })}>
          {state.angleMode.toUpperCase()}
        </button>
      </div>
      <div className="calc-keys calc-scientific">
        {CALC_SCIENTIFIC_KEYS.map((key) => (
          <button key={key.label} type="button" onClick={() => run({ type: "key", text: key.text ?? key.label })}>
            {key.label}
          </button>
        ))}
      </div>
      <div className="calc-keys calc-basic">
        {CALC_BASIC_KEYS.map((key) =>
          key.text === undefined ? (
            <button key={key.label} type="button" className="calc-equals" onClick={evaluate}>
              {key.label}
            </button>
          ) : (
            <button key={key.label} type="button" onClick={() => run({ type: "key", text: key.text ?? key.label })}>
              {key.label}
            </button>
          ),
        )}
        <button type="button" className="calc-clear" onClick={() => run({ type: "clear" })}>
          Clear
        </button>
      </div>
    </div>
  );
}
