// A benchmark page, never shipped: the answer editor's document alone, with the same extensions and
// styles as the exam screen's editor and nothing else (no React, no store, no toolbar, no storage).
// What a keystroke costs here is the floor a keystroke on the exam screen is measured against.
// `?value=` gives the starting answer HTML.
import { Editor } from "@tiptap/core";
import "katex/dist/katex.min.css";
import "../src/components/styles/global.css";
import "../src/components/styles/ui/inputs/richEditor/RichEditor.css";
import { editorExtensions } from "../src/components/ui/inputs/richEditor/editorExtensions";
import "../src/components/ui/inputs/richEditor/editorFonts";

const value = new URLSearchParams(location.search).get("value") ?? "";
const editor = new Editor({
  element: document.getElementById("editor"),
  extensions: editorExtensions({ placeholder: "Type your answer here" }),
  content: value || null,
});
declare global {
  interface Window {
    floorEditor: Editor;
  }
}
window.floorEditor = editor;
