import { Editor } from "@tiptap/core";
import { describe, expect, it } from "vitest";
import { editorExtensions } from "./editorExtensions";
import { countDocument, countsLabel, countText } from "./textCounts";

describe("countText", () => {
  it.each([
    ["", 0, 0],
    ["   \n\t", 0, 5],
    ["one", 1, 3],
    ["  two  words ", 2, 13],
    ["a\u00a0b", 2, 3],
  ])("%j has %i words and %i chars", (text, words, chars) => {
    expect(countText(text)).toEqual({ words, chars });
  });
});

describe("countsLabel", () => {
  it.each([
    [{ words: 0, chars: 0 }, "0 words\u00a0·\u00a00 chars"],
    [{ words: 1, chars: 1 }, "1 word\u00a0·\u00a01 char"],
    [{ words: 2, chars: 11 }, "2 words\u00a0·\u00a011 chars"],
  ])("%j", (counts, label) => {
    expect(countsLabel(counts)).toBe(label);
  });
});

describe("countDocument", () => {
  const count = (html: string) => {
    const editor = new Editor({ extensions: editorExtensions(), content: html });
    const counts = countDocument(editor.state.doc);
    editor.destroy();
    return counts;
  };

  it.each([
    ["empty document", "<p></p>", 0, 0],
    ["formulas count nothing", '<p>ab <span data-type="inline-math" data-latex="x^2"></span></p><div data-type="block-math" data-latex="y"></div>', 1, 3],
    ["line breaks count no character but end a word", "<p>ab<br>cd</p>", 2, 4],
    ["blocks are joined with nothing, yet each ends a word", "<p>Hello</p><ul><li><p>World</p></li></ul>", 2, 10],
    ["table cells", "<table><tr><td>a b</td><td>c</td></tr></table>", 3, 4],
  ])("%s", (_name, html, words, chars) => {
    expect(count(html)).toEqual({ words, chars });
  });
});
