import { closeHistory } from "@tiptap/pm/history";
import type { Node as PMNode } from "@tiptap/pm/model";
import type { EditorState, Transaction } from "@tiptap/pm/state";
import { FORMULA_NODE, type FormulaKind } from "./editorExtensions";

/** A formula being changed in place: its kind and where it stands. */
export interface FormulaTarget {
  kind: FormulaKind;
  pos: number;
}

/** The selection's plain text for the math dialog: blocks separated by one space, trimmed. */
export function selectionText(doc: PMNode, from: number, to: number): string {
  return from === to ? "" : doc.textBetween(from, to, " ", "").trim();
}

/**
 * The transaction that puts formula `tex` into the document, or null when there is nothing to do
 * (blank TeX, or a target that no longer holds a formula). With a target only its TeX changes;
 * otherwise a non-empty selection is replaced and the formula goes in at the cursor (a block
 * formula splits the paragraph). It starts a new undo step, so undo takes exactly the formula away.
 */
export function insertFormula(state: EditorState, tex: string, placement: FormulaKind, target?: FormulaTarget | null): Transaction | null {
  const latex = tex.trim();
  if (latex === "") return null;
  const tr = state.tr;
  if (target) {
    const node = state.doc.nodeAt(target.pos);
    if (!node || !Object.values(FORMULA_NODE).includes(node.type.name)) return null;
    tr.setNodeMarkup(target.pos, undefined, { ...node.attrs, latex });
  } else {
    const type = state.schema.nodes[FORMULA_NODE[placement]];
    if (!state.selection.empty) tr.deleteSelection();
    tr.replaceSelectionWith(type.create({ latex }), false);
  }
  return closeHistory(tr).scrollIntoView();
}
