import { lazy } from "react";
import { CalculatorIcon } from "../floatingWindow/toolIcons";
import { ToolToggle } from "../floatingWindow/ToolToggle";

// The calculator and its evaluator load only when the student first opens it.
const ScientificCalculator = lazy(() => import("./ScientificCalculator"));

/** The header button that opens and closes the scientific calculator. */
export function Calculator() {
  return <ToolToggle name="Calculator" icon={<CalculatorIcon />} Window={ScientificCalculator} />;
}
