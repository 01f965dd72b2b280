import type { Node as PMNode } from "@tiptap/pm/model";

export interface TextCounts {
  words: number;
  chars: number;
}

/**
 * The plain text the status bar counts: the text of every block joined with nothing between them.
 * Formulas and line breaks add nothing.
 */
export function countedText(doc: PMNode): string {
  return doc.textBetween(0, doc.content.size, "", "");
}

/** Characters are UTF-16 code units of `text`; words are runs of non-white-space (0 when blank). */
export function countText(text: string): TextCounts {
  const words = text.match(/\S+/g);
  return { words: words ? words.length : 0, chars: text.length };
}

/** "12 words · 60 chars", singular for exactly one; the separator is a middle dot between non-breaking spaces. */
export function countsLabel({ words, chars }: TextCounts): string {
  return `${words} ${words === 1 ? "word" : "words"}\u00a0·\u00a0${chars} ${chars === 1 ? "char" : "chars"}`;
}
