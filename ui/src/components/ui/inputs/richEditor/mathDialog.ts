import type { FormulaKind } from "./editorExtensions";

/** The tabs the math dialog opens on. */
export type MathTab = "structures" | "matrix" | "logic" | "sets" | "relations" | "greek" | "science";

/** What the editor gives the math dialog, and the three ways the dialog answers. */
export interface MathDialogProps {
  defaultTab: MathTab;
  /** The TeX of the formula being changed; empty when inserting. */
  initialTex: string;
  editing: boolean;
  /** Plain text of the document's selection when the dialog was opened. */
  selectionText: string;
  defaultPlacement: FormulaKind;
  onInsertFormula: (tex: string, placement: FormulaKind) => void;
  /** Offered only when no formula is being edited. */
  onInsertHtml?: (html: string) => void;
  onClose: () => void;
}
