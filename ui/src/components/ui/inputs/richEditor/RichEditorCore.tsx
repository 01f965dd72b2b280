import { Editor } from "@tiptap/core";
import { closeHistory } from "@tiptap/pm/history";
import { DOMSerializer } from "@tiptap/pm/model";
import { createPortal } from "react-dom";
import type { EditorView } from "@tiptap/pm/view";
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState, type ComponentType } from "react";
import "katex/dist/katex.min.css";
import "../../../styles/ui/inputs/richEditor/RichEditor.css";
import { answerHtml } from "./answerHtml";
import { editorExtensions, type FormulaKind } from "./editorExtensions";
import "./editorFonts";
import { insertFormula, selectionText, type FormulaTarget } from "./formulas";
import type { MathDialogProps, MathTab } from "./mathDialog";
import { decidePaste, preparePastedHtml, readAsIs, refusesDrop, type OfficePasteCleaner } from "./pasteRules";
import { SelectionToolbar } from "./SelectionToolbar";
import { StatusBar } from "./StatusBar";
import { Toolbar } from "./Toolbar";

// The maths dialog is fetched the first time a student opens it, so it adds nothing to the time
// the exam screen takes to start.
const MathInputModal = lazy(() => import("./MathInputModal"));

export interface RichEditorCoreProps {
  /** Answer HTML; the content on creation, and a replacement whenever it changes (see below). */
  value?: string | null;
  /** The whole document as answer HTML, after every change. */
  onChange?: (html: string) => void;
  placeholder?: string;
  /** The editing area's accessible name, read once when the editor is made. */
  label?: string;
  /** Ids of the elements that name the editing area (instead of `label`), read once likewise. */
  labelledBy?: string;
  /** Read at each paste; the document has no picture node, so pictures never go in. */
  allowPictures?: boolean;
  /** Messages for the student (a refused picture, what an office paste lost). */
  onNotice?: (message: string) => void;
  /** Cleans HTML pasted from office programs; by default HTML is read as it comes. */
  pasteCleaner?: OfficePasteCleaner;
  /** The dialog that builds formulas; by default the maths dialog with its palettes and builders. */
  MathDialog?: ComponentType<MathDialogProps>;
}

interface DialogState {
  tab: MathTab;
  tex: string;
  selectionText: string;
  /** The formula being changed, or null when inserting. */
  target: FormulaTarget | null;
}

/** How many of its own reports the editor recognises when they come back late. */
const OWN_REPORTS_KEPT = 64;

function rememberReport(reports: string[], report: string) {
  reports.push(report);
  if (reports.length > OWN_REPORTS_KEPT) reports.shift();
}

/**
 * Whether an incoming value should replace the content: it is not empty, not what the editor holds
 * (white space at either end aside) and not one of the editor's own recent reports coming back.
 */
function isNewValue(value: string | null | undefined, current: string, ownReports: readonly string[]): value is string {
  if (!value) return false;
  const trimmed = value.trim();
  return trimmed !== current.trim() && !ownReports.includes(trimmed);
}

function clipboardFileTypes(data: DataTransfer): string[] {
  return Array.from(data.items ?? [])
    .filter((item) => item.kind === "file")
    .map((item) => item.type);
}

/**
 * The rich-text editor: toolbar, editing area and status bar over one document, reported as answer
 * HTML after every change. It knows nothing of the application; all it needs comes in as props.
 */
/** The editing area's name for assistive technology: by reference when given, else the label. */
function editorNameAttributes({ label, labelledBy }: RichEditorCoreProps): Record<string, string> {
  const named: Record<string, string> = { "aria-multiline": "true" };
  if (labelledBy) named["aria-labelledby"] = labelledBy;
  else if (label) named["aria-label"] = label;
  return named;
}

export function RichEditorCore(props: RichEditorCoreProps) {
  // Callbacks and permissions are read when needed, so the latest ones apply without a new editor.
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const frame = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  /** The editor's own HTML as last reported; an incoming value equal to it is an echo. */
  const html = useRef("");
  /**
   * What the editor reported since its content was last given from outside, newest last (at most
   * `OWN_REPORTS_KEPT`). An owner held up by other work echoes a keystroke's report only after the
   * student has typed on; such a late echo is the editor's own past, not a new value.
   */
  const ownReports = useRef<string[]>([]);
  /** The value last acted on, so only a change of the value replaces the content. */
  const seenValue = useRef<string | null | undefined>(undefined);
  const [editor, setEditor] = useState<Editor | null>(null);
  const [dialog, setDialog] = useState<DialogState | null>(null);

  useEffect(() => {
    const notify = (message: string | null) => {
      if (message) latest.current.onNotice?.(message);
    };
    const initial = latest.current.value;
    const instance = new Editor({
      element: body.current,
      extensions: editorExtensions({
        placeholder: () => latest.current.placeholder ?? "",
        onFormulaClick: (kind, latex, pos) => setDialog({ tab: "structures", tex: latex, selectionText: "", target: { kind, pos } }),
      }),
      content: initial ? initial : null,
      editorProps: {
        attributes: editorNameAttributes(latest.current),
        handlePaste: (_view: EditorView, event: ClipboardEvent) => {
          const data = event.clipboardData;
          if (!data) return false;
          const action = decidePaste({ html: data.getData("text/html"), fileTypes: clipboardFileTypes(data) }, latest.current.allowPictures ?? false);
          if (action.kind !== "refuse") return false;
          notify(action.notice);
          return true;
        },
        transformPastedHTML: (pasted: string) => {
          const prepared = preparePastedHtml(pasted, latest.current.pasteCleaner ?? readAsIs);
          notify(prepared.notice);
          return prepared.html;
        },
        handleDrop: (_view: EditorView, event: DragEvent, _slice, moved: boolean) => refusesDrop(event.dataTransfer?.files.length ?? 0, moved),
      },
    });
    // Loaded content ends with a paragraph like every edited document does; settling that now,
    // quietly and outside the undo history, keeps a mere click into the editor from being a change.
    instance.view.dispatch(instance.state.tr.setMeta("preventUpdate", true).setMeta("addToHistory", false));
    const serializer = DOMSerializer.fromSchema(instance.schema);
    html.current = answerHtml(instance.state.doc, serializer);
    seenValue.current = initial;
    // One serialisation per change, handed straight to the owner: no delay and no batching.
    instance.on("update", () => {
      html.current = answerHtml(instance.state.doc, serializer);
      rememberReport(ownReports.current, html.current);
      latest.current.onChange?.(html.current);
    });
    setEditor(instance);
    return () => {
      instance.destroy();
      setEditor(null);
    };
  }, []);

  // A changed value replaces the content unless it is what the editor already holds (the owner
  // echoing what it was given) or something the editor itself reported earlier (that echo arriving
  // late), so the cursor stays put and no key is lost while the student types. An empty value never
  // clears the editor.
  const { value } = props;
  useLayoutEffect(() => {
    if (!editor || value === seenValue.current) return;
    seenValue.current = value;
    if (!isNewValue(value, html.current, ownReports.current)) return;
    ownReports.current = [];
    editor.commands.setContent(value, { emitUpdate: true });
  }, [editor, value]);

  const openMath = useCallback(
    (tab: MathTab) => {
      if (!editor) return;
      const { doc, selection } = editor.state;
      setDialog({ tab, tex: "", selectionText: selectionText(doc, selection.from, selection.to), target: null });
    },
    [editor],
  );

  const openMathOnStructures = useCallback(() => openMath("structures"), [openMath]);

  // The editor's own focus command waits for the next drawn frame; on a slow computer the student's
  // next key (Ctrl+Z straight after an insert) would come first and go to the page. So the editing
  // area takes the focus at once, and the command then scrolls the caret into view.
  const focusEditorNow = useCallback(() => {
    if (!editor || editor.isDestroyed) return;
    editor.view.focus();
    editor.commands.focus();
  }, [editor]);

  const closeDialog = useCallback(() => {
    setDialog(null);
    focusEditorNow();
  }, [focusEditorNow]);

  const insertFormulaFromDialog = useCallback(
    (tex: string, placement: FormulaKind) => {
      if (!editor) return;
      const tr = insertFormula(editor.state, tex, placement, dialog?.target);
      if (tr) editor.view.dispatch(tr);
      closeDialog();
    },
    [editor, dialog, closeDialog],
  );

  const insertHtmlFromDialog = useCallback(
    (block: string) => {
      // A step of its own in the undo history, so undo takes exactly the table away.
      editor
        ?.chain()
        .command(({ tr }) => {
          closeHistory(tr);
          return true;
        })
        .insertContent(block)
        .run();
      closeDialog();
    },
    [editor, closeDialog],
  );

  // A press anywhere in the editing area, its padding included, gives the editor the focus.
  const focusFromPadding = (event: React.MouseEvent) => {
    if (event.target === body.current && editor) {
      event.preventDefault();
      editor.commands.focus();
    }
  };

  const Dialog = props.MathDialog ?? MathInputModal;
  return (
    <div className="rte-wrap" ref={frame}>
      {editor && <Toolbar editor={editor} onOpenMath={openMath} />}
      <div className="rte-body" ref={body} onMouseDown={focusFromPadding} />
      {editor && <SelectionToolbar editor={editor} frame={frame} onMaths={openMathOnStructures} />}
      {editor && <StatusBar editor={editor} />}
      {/* On the page's body, so the dialog covers the whole window even when the editor sits in a
          moved (transformed) box such as the notes window, which would otherwise hold and clip it. */}
      {dialog && createPortal(
        <Suspense fallback={null}>
          <Dialog
            defaultTab={dialog.tab}
            initialTex={dialog.tex}
            editing={dialog.target !== null}
            selectionText={dialog.selectionText}
            defaultPlacement="inline"
            onInsertFormula={insertFormulaFromDialog}
            onInsertHtml={dialog.target ? undefined : insertHtmlFromDialog}
            onClose={closeDialog}
          />
        </Suspense>,
        document.body,
      )}
    </div>
  );
}
