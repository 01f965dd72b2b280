import { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it } from "vitest";
import { editorExtensions } from "./editorExtensions";
import { canSetMark } from "./markRules";

let editor: Editor;
afterEach(() => editor?.destroy());

describe("canSetMark agrees with a dry run of the mark command", () => {
  it.each([
    ["plain text, cursor", "<p>ab</p>", 2, 2],
    ["plain text, range", "<p>ab</p>", 1, 3],
    ["inside inline code, cursor", "<p><code>ab</code></p>", 2, 2],
    ["inside inline code, range", "<p><code>ab</code></p>", 1, 3],
    ["range half in code", "<p>a<code>b</code></p>", 1, 3],
    ["code block", "<pre><code>ab</code></pre>", 2, 2],
    ["bold text", "<p><strong>ab</strong></p>", 1, 3],
  ])("%s", (_name, html, from, to) => {
    editor = new Editor({ extensions: editorExtensions(), content: html });
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)));
    for (const name of ["bold", "italic", "code", "subscript", "highlight"]) {
      const dryRun = editor.can().setMark(name);
      expect([name, canSetMark(editor.state, editor.schema.marks[name])]).toEqual([name, dryRun]);
    }
  });
});
