import type { Node as PMNode } from "@tiptap/pm/model";

export interface TextCounts {
  words: number;
  chars: number;
}

const WORD = /\S+/g;

/**
 * The status bar's counts for a document. Characters: the length of the text of every block joined
 * with nothing between them, formulas and line breaks adding nothing. Words: runs of
 * non-white-space, where the end of a block or a line break also ends a word, so "Hello" and
 * "World" in two paragraphs are two words and not one.
 */
export function countDocument(doc: PMNode): TextCounts {
  const end = doc.content.size;
  const chars = doc.textBetween(0, end, "", "").length;
  const words = doc.textBetween(0, end, " ", (leaf) => (leaf.type.name === "hardBreak" ? " " : "")).match(WORD);
  return { words: words ? words.length : 0, chars };
}

/** Counts of a plain text: its length in UTF-16 code units and its runs of non-white-space. */
export function countText(text: string): TextCounts {
  const words = text.match(WORD);
  return { words: words ? words.length : 0, chars: text.length };
}

/** "12 words · 60 chars", singular for exactly one; the separator is a middle dot between non-breaking spaces. */
export function countsLabel({ words, chars }: TextCounts): string {
  return `${words} ${words === 1 ? "word" : "words"}\u00a0·\u00a0${chars} ${chars === 1 ? "char" : "chars"}`;
}
