import { Editor } from "@tiptap/core";
import { describe, expect, it } from "vitest";
import { editorExtensions } from "./editorExtensions";
import { countedText, countsLabel, countText } from "./textCounts";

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

describe("countedText", () => {
  it("joins blocks with nothing and counts no formulas or line breaks", () => {
    const editor = new Editor({
      extensions: editorExtensions(),
      content: '<p>ab<br>cd <span data-type="inline-math" data-latex="x^2"></span></p><div data-type="block-math" data-latex="y"></div><ul><li><p>ef</p></li></ul>',
    });
    expect(countedText(editor.state.doc)).toBe("abcd ef");
    expect(countText(countedText(editor.state.doc))).toEqual({ words: 2, chars: 7 });
    editor.destroy();
  });
});
