import { Editor } from "@tiptap/core";
import { DOMSerializer } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it } from "vitest";
import { answerHtml } from "./answerHtml";
import { editorExtensions } from "./editorExtensions";
import { insertFormula, selectionText } from "./formulas";

let editor: Editor;
afterEach(() => editor?.destroy());

function open(html: string): Editor {
  editor = new Editor({ extensions: editorExtensions(), content: html });
  return editor;
}
const html = () => answerHtml(editor.state.doc, DOMSerializer.fromSchema(editor.schema));
/** Selects the text between the first occurrence of `from` and the end of the first `to`. */
function selectText(from: string, to = from) {
  let start = -1;
  let end = -1;
  editor.state.doc.descendants((node, pos) => {
    if (!node.isText || !node.text) return;
    const i = node.text.indexOf(from);
    if (start < 0 && i >= 0) start = pos + i;
    const j = node.text.indexOf(to);
    if (end < 0 && j >= 0 && start >= 0) end = pos + j + to.length;
  });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, start, end)));
}
const run = (tr: ReturnType<typeof insertFormula>) => {
  expect(tr).not.toBeNull();
  if (tr) editor.view.dispatch(tr);
};

describe("selectionText", () => {
  it("separates blocks by one space and trims", () => {
    open("<p> ab</p><p>cd </p>");
    expect(selectionText(editor.state.doc, 1, editor.state.doc.content.size - 1)).toBe("ab cd");
    expect(selectionText(editor.state.doc, 2, 2)).toBe("");
  });
});

describe("insertFormula", () => {
  it("replaces the selected text with an inline formula", () => {
    open("<p>so x^2 here</p>");
    selectText("x^2");
    run(insertFormula(editor.state, " x^2 ", "inline"));
    expect(html()).toBe('<p>so <span data-latex="x^2" data-type="inline-math"></span> here</p>');
  });

  it("splits the paragraph for a block formula", () => {
    open("<p>before after</p>");
    selectText("before ");
    editor.commands.setTextSelection(editor.state.selection.to);
    run(insertFormula(editor.state, "\\sum x", "block"));
    expect(html()).toBe('<p>before </p><div data-latex="\\sum x" data-type="block-math"></div><p>after</p>');
  });

  it("changes only the TeX of the formula being edited, keeping its kind", () => {
    open('<p>a <span data-type="inline-math" data-latex="a"></span> b <span data-type="inline-math" data-latex="b"></span></p>');
    let pos = -1;
    editor.state.doc.descendants((node, p) => {
      if (node.attrs.latex === "b") pos = p;
    });
    run(insertFormula(editor.state, "c", "block", { kind: "inline", pos }));
    expect(html()).toBe('<p>a <span data-latex="a" data-type="inline-math"></span> b <span data-latex="c" data-type="inline-math"></span></p>');
  });

  it("does nothing for blank TeX or a target that holds no formula", () => {
    open("<p>text</p>");
    expect(insertFormula(editor.state, "  ", "inline")).toBeNull();
    expect(insertFormula(editor.state, "x", "inline", { kind: "inline", pos: 1 })).toBeNull();
  });

  it("is undone on its own, even right after typing", () => {
    open("<p></p>");
    editor.commands.insertContent("typed");
    run(insertFormula(editor.state, "x", "inline"));
    editor.commands.undo();
    expect(html()).toBe("<p>typed</p>");
  });
});
