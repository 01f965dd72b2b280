import { describe, expect, it } from "vitest";
import { calcClean, calcEvaluate, calcFormat, calcPrepare, type AngleMode } from "./evaluate";

const shown = (expression: string, mode: AngleMode = "deg") => {
  const outcome = calcEvaluate(expression, mode);
  return outcome.kind === "value" ? outcome.text : outcome.kind === "error" ? `Error: ${outcome.message}` : "(empty)";
};

describe("calcEvaluate: the language", () => {
  it.each([
    ["2+3", "5"],
    ["0.1+0.2", "0.3"],
    ["1/3", "0.333333333333"],
    ["2^3^2", "512"],
    ["2^-1", "0.5"],
    ["-2^2", "-4"],
    ["2(3)", "6"],
    ["(2)3", "6"],
    ["(2)(3)", "6"],
    ["1/2(3)", "1.5"],
    ["2sqrt(9)", "6"],
    ["3sin(90)", "3"],
    ["10-4-3", "3"],
    ["7%2", "1"],
    ["-7%2", "1"],
    ["1e+21*2", "2e+21"],
    ["Infinity+1", "Infinity"],
    ["-Infinity", "-Infinity"],
    ["NaN*2", "NaN"],
    ["log10(1000)", "3"],
    ["log10(0)", "-Infinity"],
    ["sqrt(16)", "4"],
    [" 2 + 3 ", "5"],
  ])("%s gives %s", (expression, expected) => {
    expect(shown(expression)).toBe(expected);
  });

  it.each([
    ["50%", "0.5"],
    ["50%*2", "1"],
    ["200+10%", "220"],
    ["200-10%", "180"],
    ["50%+1", "0"],
    ["(100+100)10%", "20"],
  ])("percent: %s gives %s", (expression, expected) => {
    expect(shown(expression)).toBe(expected);
  });

  it.each([
    ["π", "3.14159265359"],
    ["2π", "6.28318530718"],
    ["π2", "6.28318530718"],
    ["ππ", "9.869604401089"],
    ["(1+1)π", "6.28318530718"],
    ["π(1+1)", "6.28318530718"],
    ["2^π", "8.824977827076"],
    ["√(16)", "4"],
    ["2√(16)", "8"],
    ["√(π^2)", "3.14159265359"],
  ])("constants and roots: %s gives %s", (expression, expected) => {
    expect(shown(expression)).toBe(expected);
  });

  it.each([
    ["sin(30", "0.5"],
    ["sin(cos(0", "0.017452406437"],
    ["(((2", "2"],
    ["2*(3+4", "14"],
    ["√(25", "5"],
  ])("missing closing brackets are added: %s gives %s", (expression, expected) => {
    expect(shown(expression)).toBe(expected);
  });
});

describe("calcEvaluate: angles", () => {
  it.each<[string, AngleMode, string]>([
    ["sin(180)", "deg", "0"],
    ["sin(30)", "deg", "0.5"],
    ["cos(90)", "deg", "0"],
    ["cos(60)", "deg", "0.5"],
    ["tan(45)", "deg", "1"],
    ["tan(90)", "deg", "16331239353195370"],
    ["tan(-90)", "deg", "-16331239353195370"],
    ["sin(π)", "rad", "0"],
    ["sin(π/2)", "rad", "1"],
    ["cos(π)", "rad", "-1"],
    ["sin(30)", "rad", "-0.988031624093"],
    ["tan(π/4)", "rad", "1"],
  ])("%s in %s gives %s", (expression, mode, expected) => {
    expect(shown(expression, mode)).toBe(expected);
  });
});

describe("calcEvaluate: large, small and undefined values", () => {
  it.each([
    ["1/0", "Infinity"],
    ["-1/0", "-Infinity"],
    ["0/0", "NaN"],
    ["5%0", "5"],
    ["10^21", "1e+21"],
    ["10^20", "100000000000000000000"],
    ["10^400", "Infinity"],
    ["1e400", "Infinity"],
    ["1e-7", "1e-7"],
    ["1.5e-12", "2e-12"],
    ["10^-13", "0"],
    ["1e-12", "1e-12"],
    ["123456789*987654321", "121932631112635260"],
    ["2^0.5", "1.414213562373"],
    ["sqrt(-4)", "NaN"],
    ["log10(-1)", "NaN"],
  ])("%s gives %s", (expression, expected) => {
    expect(shown(expression)).toBe(expected);
  });
});

describe("calcEvaluate: errors", () => {
  it.each([
    ["2)", "Error: Unexpected operator ) (char 2)"],
    ["2+", "Error: Unexpected end of expression (char 3)"],
    ["*2", "Error: Value expected (char 1)"],
    ["()", "Error: Value expected (char 2)"],
    ["1..2", 'Error: Unexpected part ".2" (char 3)'],
    ["10%%", "Error: Unexpected end of expression (char 5)"],
    ["sin()", "Error: Too few arguments in function sin (expected: 1, actual: 0)"],
    ["sqrt(1,2)", "Error: Too many arguments in function sqrt (expected: 1, actual: 2)"],
    ["x+1", "Error: Undefined symbol x"],
    ["2e", "Error: Undefined symbol e"],
    ["pi", "Error: Undefined symbol pi"],
    ["log(10)", "Error: Undefined function log"],
  ])("%s shows %s", (expression, expected) => {
    expect(shown(expression)).toBe(expected);
  });

  it.each(["", "   "])("an empty expression %j gives no value", (expression) => {
    expect(calcEvaluate(expression, "deg")).toEqual({ kind: "empty" });
  });
});

describe("calcEvaluate: text outside the language runs nothing", () => {
  it.each([
    ["import({a: 1})", "Undefined function import"],
    ['import({"x": 1}, {override: true})', "Undefined function import"],
    ['createUnit("a")', "Undefined function createUnit"],
    ['evaluate("1")', "Undefined function evaluate"],
    ['parse("1+1")', "Undefined function parse"],
    ['compile("1")', "Undefined function compile"],
    ["f(x)=x", "Function definitions are not supported"],
    ["f(x)=x;f(2)", "Only one expression can be evaluated"],
    ["a=1", "Assignments are not supported"],
    ["sin=1", "Assignments are not supported"],
    ["a.b", "Property access is not supported"],
    ['sin["constructor"]', "Property access is not supported"],
    ["sin.constructor", "Property access is not supported"],
    ['sqrt.constructor("return 1")(1)', "Unsupported function call"],
    ["[1,2]", "Lists are not supported"],
    ["{a: 1}", "Objects are not supported"],
    ["1:3", "Ranges are not supported"],
    ["1 ? 2 : 3", "Conditions are not supported"],
    ["1;2", "Only one expression can be evaluated"],
    ["1 == 1", "Unsupported operator =="],
    ["1 < 2 < 3", "Comparisons are not supported"],
    ['"text"', "Unsupported value text"],
    ["true", "Unsupported value true"],
    ["null", "Unsupported value null"],
    ["5!", "Unsupported operator !"],
    ["1 & 2", "Unsupported operator &"],
    ["2 to 3", "Unsupported operator to"],
    ["toString()", "Undefined function toString"],
    ["constructor(1)", "Undefined function constructor"],
    ["__proto__", "Undefined symbol __proto__"],
    ["hasOwnProperty(1)", "Undefined function hasOwnProperty"],
  ])("%s is refused: %s", (expression, message) => {
    expect(calcEvaluate(expression, "deg")).toEqual({ kind: "error", message });
  });

  it("a refused part anywhere refuses the whole expression", () => {
    expect(calcEvaluate("1+import({})", "deg")).toEqual({ kind: "error", message: "Undefined function import" });
  });

  it("deep nesting gives an error, not a crash", () => {
    const outcome = calcEvaluate("(".repeat(20000) + "1", "deg");
    expect(outcome.kind).not.toBe("empty");
  });
});

describe("calcPrepare", () => {
  it.each([
    ["√(4)", "sqrt(4)"],
    ["2π", `2(${Math.PI})`],
    ["sin(30", "sin(30)"],
    ["((1", "((1))"],
    ["2)", "2)"],
    ["(1))((", "(1))(()"],
  ])("%s reads as %s", (expression, prepared) => {
    expect(calcPrepare(expression)).toBe(prepared);
  });
});

describe("calcClean and calcFormat", () => {
  it.each([
    [0.1 + 0.2, 0.3],
    [1e-13, 0],
    [-1e-13, 0],
    [-0, 0],
    [1.0000000000004, 1],
    [1.0000000000006, 1.000000000001],
    [Infinity, Infinity],
    [-Infinity, -Infinity],
    [1e25, 1e25],
    [16331239353195370, 16331239353195370],
  ])("calcClean(%s) is %s", (value, expected) => {
    expect(Object.is(calcClean(value), expected)).toBe(true);
  });

  it("keeps NaN", () => {
    expect(calcClean(NaN)).toBeNaN();
  });

  it.each([
    [1e21, "1e+21"],
    [1e-7, "1e-7"],
    [0.000001, "0.000001"],
    [123456789012345680000, "123456789012345680000"],
    [-Infinity, "-Infinity"],
    [NaN, "NaN"],
    [-0, "0"],
    [0.3, "0.3"],
  ])("calcFormat(%s) is %s", (value, text) => {
    expect(calcFormat(value)).toBe(text);
  });
});
