// The calculator's evaluator: the expression text the keys build, read by mathjs's parser on
// doubles and computed by a walk that accepts numbers, the four operations, remainder, power,
// brackets and the calculator's five functions, and nothing else.
//
// The student's text is never handed to mathjs's own `evaluate`/`compile`: those know assignments,
// function definitions, property access, matrices, strings, `import` and `createUnit`. The parse
// tree is checked node by node here and refused at the first node outside the language, so no
// input can reach anything but arithmetic on numbers. The mathjs instance itself holds only the
// parser and the number functions the walk calls.
import {
  addDependencies,
  create,
  divideDependencies,
  log10Dependencies,
  modDependencies,
  multiplyDependencies,
  parseDependencies,
  powDependencies,
  sqrtDependencies,
  subtractDependencies,
  unaryMinusDependencies,
  unaryPlusDependencies,
} from "mathjs/number";
import type { MathNode } from "mathjs";

const math = create({
  parseDependencies,
  addDependencies,
  subtractDependencies,
  multiplyDependencies,
  divideDependencies,
  modDependencies,
  powDependencies,
  unaryMinusDependencies,
  unaryPlusDependencies,
  sqrtDependencies,
  log10Dependencies,
});

export type AngleMode = "deg" | "rad";

/** What evaluating an expression gave: a cleaned number with its text, an error message, or nothing (an empty expression). */
export type EvalOutcome =
  | { kind: "value"; value: number; text: string }
  | { kind: "error"; message: string }
  | { kind: "empty" };

/** The text that stands for pi in the evaluated expression: bracketed, so 2π and π2 multiply. */
const PI_TEXT = `(${Math.PI})`;

/**
 * Noise below the twelfth decimal place removed: |x| < 1e-12 gives 0, anything else is rounded to
 * 12 decimal places; infinities and NaN pass unchanged.
 */
export function calcClean(value: number): number {
  if (!Number.isFinite(value)) return value;
  if (Math.abs(value) < 1e-12) return 0;
  // toFixed rounds the exact value of the double, and past 1e21 returns it unrounded in exponent form.
  const rounded = Number(value.toFixed(12));
  return rounded === 0 ? 0 : rounded;
}

/**
 * The number as the calculator shows it: the shortest decimal that reads back as the same double,
 * plain from 1e-6 to below 1e21, exponent form ("1e+21", "1e-7") outside; "Infinity", "-Infinity",
 * "NaN"; negative zero as "0".
 */
export function calcFormat(value: number): string {
  return String(value);
}

/**
 * The expression as the evaluator reads it: "√" becomes sqrt, "π" becomes pi in brackets, and
 * missing closing brackets are appended (surplus closing ones stay, for the parser to refuse).
 */
export function calcPrepare(expression: string): string {
  const text = expression.replaceAll("√", "sqrt").replaceAll("π", PI_TEXT);
  let missing = 0;
  for (const ch of text) if (ch === "(") missing += 1;
  for (const ch of text) if (ch === ")") missing -= 1;
  return missing > 0 ? text + ")".repeat(missing) : text;
}

type Unary = (x: number) => number;

const toRadians = (x: number, mode: AngleMode) => (mode === "deg" ? (x * Math.PI) / 180 : x);

function functionsFor(mode: AngleMode): Record<string, Unary> {
  return {
    sin: (x) => calcClean(Math.sin(toRadians(x, mode))),
    cos: (x) => calcClean(Math.cos(toRadians(x, mode))),
    tan: (x) => calcClean(Math.tan(toRadians(x, mode))),
    log10: (x) => math.log10(x) as number,
    sqrt: (x) => math.sqrt(x) as number,
  };
}

const binary: Record<string, (a: number, b: number) => number> = {
  add: (a, b) => math.add(a, b),
  subtract: (a, b) => math.subtract(a, b),
  multiply: (a, b) => math.multiply(a, b),
  divide: (a, b) => math.divide(a, b) as number,
  mod: (a, b) => math.mod(a, b),
  pow: (a, b) => math.pow(a, b) as number,
};

const unary: Record<string, Unary> = {
  unaryMinus: (a) => math.unaryMinus(a),
  unaryPlus: (a) => math.unaryPlus(a) as number,
};

const refusals: Record<string, string> = {
  AssignmentNode: "Assignments are not supported",
  FunctionAssignmentNode: "Function definitions are not supported",
  AccessorNode: "Property access is not supported",
  ArrayNode: "Lists are not supported",
  ObjectNode: "Objects are not supported",
  RangeNode: "Ranges are not supported",
  ConditionalNode: "Conditions are not supported",
  BlockNode: "Only one expression can be evaluated",
  IndexNode: "Indexes are not supported",
  RelationalNode: "Comparisons are not supported",
};

class CalcRefusal extends Error {
  override name = "CalcRefusal";
}

/** Computes one checked node; throws at the first node outside the calculator's language. */
function compute(node: MathNode, functions: Record<string, Unary>): number {
  switch (node.type) {
    case "ConstantNode": {
      const { value } = node as unknown as { value: unknown };
      if (typeof value !== "number") throw new CalcRefusal(value === undefined ? "Value expected" : `Unsupported value ${String(value)}`);
      return value;
    }
    case "ParenthesisNode":
      return compute((node as unknown as { content: MathNode }).content, functions);
    case "OperatorNode": {
      const { fn, op, args } = node as unknown as { fn: string; op: string; args: MathNode[] };
      if (args.length === 2 && Object.hasOwn(binary, fn)) {
        return binary[fn](compute(args[0], functions), compute(args[1], functions));
      }
      if (args.length === 1 && Object.hasOwn(unary, fn)) return unary[fn](compute(args[0], functions));
      throw new CalcRefusal(`Unsupported operator ${op}`);
    }
    case "FunctionNode": {
      const { fn, args } = node as unknown as { fn: MathNode; args: MathNode[] };
      if (fn.type !== "SymbolNode") throw new CalcRefusal("Unsupported function call");
      const name = (fn as unknown as { name: string }).name;
      if (!Object.hasOwn(functions, name)) throw new CalcRefusal(`Undefined function ${name}`);
      if (args.length !== 1) {
        throw new CalcRefusal(`${args.length > 1 ? "Too many" : "Too few"} arguments in function ${name} (expected: 1, actual: ${args.length})`);
      }
      return functions[name](compute(args[0], functions));
    }
    case "SymbolNode":
      throw new CalcRefusal(`Undefined symbol ${(node as unknown as { name: string }).name}`);
    default:
      throw new CalcRefusal(refusals[node.type] ?? "Unsupported expression");
  }
}

/**
 * Evaluates the calculator's expression in the given angle mode. Syntax errors carry the parser's
 * message with its 1-based " (char N)" position in the prepared text; text outside the language is
 * refused with a message naming it. Division by zero gives Infinity or NaN, not an error. Never throws.
 */
export function calcEvaluate(expression: string, mode: AngleMode): EvalOutcome {
  if (expression.trim() === "") return { kind: "empty" };
  try {
    const tree = math.parse(calcPrepare(expression));
    const value = calcClean(compute(tree, functionsFor(mode)));
    return { kind: "value", value, text: calcFormat(value) };
  } catch (error) {
    return { kind: "error", message: error instanceof Error ? error.message : String(error) };
  }
}
