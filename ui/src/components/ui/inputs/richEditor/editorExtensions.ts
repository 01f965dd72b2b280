import { Extension, type AnyExtension } from "@tiptap/core";
import Highlight from "@tiptap/extension-highlight";
import { BlockMath, InlineMath } from "@tiptap/extension-mathematics";
import Subscript from "@tiptap/extension-subscript";
import Superscript from "@tiptap/extension-superscript";
import { Table, TableCell, TableHeader, TableRow } from "@tiptap/extension-table";
import TextAlign from "@tiptap/extension-text-align";
import { BackgroundColor, Color, FontSize, TextStyle } from "@tiptap/extension-text-style";
import { Placeholder } from "@tiptap/extensions";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import StarterKit from "@tiptap/starter-kit";

/** Which kind of formula node a position holds. */
export type FormulaKind = "inline" | "block";

export const FORMULA_NODE: Record<FormulaKind, string> = { inline: "inlineMath", block: "blockMath" };

export interface EditorExtensionOptions {
  /** Shown in the empty document's first paragraph; read each time it is drawn. */
  placeholder?: string | (() => string);
  /** A click on a formula in the editing area. */
  onFormulaClick?: (kind: FormulaKind, latex: string, pos: number) => void;
}

// Inside the editor both kinds are typeset in text style: a block formula stands on its own line
// but keeps the size of the text around it. Errors are drawn, never raised.
const katexOptions = { displayMode: false, throwOnError: false, errorColor: "#cc0000", trust: false };

// A span is a text style only when it sets something the model keeps; a span styled with anything
// else (a font family, a weight read as bold) would otherwise come back as an empty <span>.
const KEPT_TEXT_STYLE = /(^|;)\s*(color|background-color|font-size)\s*:/i;
const AnswerTextStyle = TextStyle.extend({
  parseHTML() {
    return [
      {
        tag: "span",
        consuming: false,
        getAttrs: (element) => (KEPT_TEXT_STYLE.test(element.getAttribute("style") ?? "") ? {} : false),
      },
    ];
  },
});

// Sub- and superscript cannot both hold: applying one takes the other away. The other mark is
// removed first, because a mark that excludes the new one would otherwise refuse it.
const SubscriptOnly = Subscript.extend({
  excludes: "superscript",
  addCommands() {
    return {
      ...this.parent?.(),
      toggleSubscript:
        () =>
        ({ commands }) => {
          commands.unsetMark("superscript");
          return commands.toggleMark(this.name);
        },
    };
  },
});
const SuperscriptOnly = Superscript.extend({
  excludes: "subscript",
  addCommands() {
    return {
      ...this.parent?.(),
      toggleSuperscript:
        () =>
        ({ commands }) => {
          commands.unsetMark("subscript");
          return commands.toggleMark(this.name);
        },
    };
  },
});

/**
 * A typed character goes into the document as the editor's own step instead of being left to the
 * engine to insert and then read back. Text the engine inserts itself is also written into the
 * engine's own undo record of the editing area, one command per character, which nothing ever
 * uses (undo is the editor's history) and which the engine keeps as long as the page lives: a long
 * essay grew the page's memory at every key. Input rules see the character as they would have;
 * composed input (accents, other scripts) and line breaks are left to the usual path.
 */
export function insertTypedCharacter(view: EditorView, event: KeyboardEvent): boolean {
  if (view.composing || !event.charCode || (event.ctrlKey && !event.altKey) || event.metaKey) return false;
  const text = String.fromCodePoint(event.charCode);
  if (/[\r\n]/.test(text)) return false;
  const { from, to } = view.state.selection;
  const insert = () => view.state.tr.insertText(text).scrollIntoView();
  if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, text, insert))) view.dispatch(insert());
  return true;
}

const TypedCharacters = Extension.create({
  name: "typedCharacters",
  addProseMirrorPlugins() {
    return [new Plugin({ key: new PluginKey("typedCharacters"), props: { handleKeyPress: insertTypedCharacter } })];
  },
});

/**
 * The editor's schema and behaviour: exactly the node and mark types of an answer, the typing
 * patterns and shortcuts they bring, undo of 100 steps grouped by 500 ms, a trailing paragraph, and
 * typed characters inserted by the editor itself.
 */
export function editorExtensions(options: EditorExtensionOptions = {}): AnyExtension[] {
  const click = (kind: FormulaKind) => (node: PMNode, pos: number) =>
    options.onFormulaClick?.(kind, String(node.attrs.latex ?? ""), pos);
  const extensions: AnyExtension[] = [
    StarterKit.configure({
      heading: { levels: [1, 2, 3, 4, 5, 6] },
      // A new list takes the marks in force at the cursor, not the block's alignment.
      bulletList: { keepMarks: true, keepAttributes: false },
      orderedList: { keepMarks: true, keepAttributes: false },
      undoRedo: { depth: 100, newGroupDelay: 500 },
      // The editor is only ever shown during an exam or practice attempt, where no link may open
      // anything outside the window; a click on a link places the caret to edit its text.
      link: { openOnClick: false, autolink: true, linkOnPaste: true, defaultProtocol: "https" },
      dropcursor: { color: "#c0392b", width: 2 },
    }),
    AnswerTextStyle,
    Color,
    BackgroundColor,
    FontSize,
    Highlight.configure({ multicolor: true }),
    SubscriptOnly,
    SuperscriptOnly,
    TextAlign.configure({ types: ["heading", "paragraph"], alignments: ["left", "center", "right", "justify"] }),
    Table.configure({ resizable: true, cellMinWidth: 25 }),
    TableRow,
    TableHeader,
    TableCell,
    InlineMath.configure({ katexOptions, onClick: click("inline") }),
    BlockMath.configure({ katexOptions, onClick: click("block") }),
    TypedCharacters,
  ];
  const { placeholder } = options;
  if (placeholder) extensions.push(Placeholder.configure({ placeholder: typeof placeholder === "function" ? () => placeholder() : placeholder }));
  return extensions;
}
