import katex from "katex";
import { useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import "../../../styles/ui/inputs/richEditor/MathInputModal.css";
import type { FormulaKind } from "./editorExtensions";
import { MatrixBuilder, TruthTableBuilder, type Heading } from "./MathBuilders";
import type { MathDialogProps, MathTab } from "./mathDialog";
import {
  buildMatrixLatex,
  buildTruthTableHtml,
  emptyGrid,
  insertAt,
  MATH_TABS,
  mathTabOrDefault,
  paletteTooltip,
  parseVariables,
  resizeGrid,
  type MatrixStyle,
  type PaletteItem,
} from "./mathSymbols";

/** A box a palette click can write into. The variables box is never one. */
export type BoxKey = "formula" | `cell:${number}:${number}` | `heading:${number}`;

interface Range {
  start: number;
  end: number;
}

type Box = HTMLTextAreaElement | HTMLInputElement;

/**
 * Which box a palette click writes into and where its caret stood. A box becomes the last one used
 * when it gets the focus; its selection is kept when it leaves the screen with its tab, so a
 * symbol found on another tab still lands where the student was typing.
 */
class BoxTracker {
  private lastUsed: BoxKey = "formula";
  private readonly ranges = new Map<BoxKey, Range>();
  private readonly elements = new Map<BoxKey, Box>();
  private pending: { box: BoxKey; caret: number } | null = null;

  private remember(key: BoxKey, element: Box) {
    const end = element.value.length;
    this.ranges.set(key, { start: element.selectionStart ?? end, end: element.selectionEnd ?? end });
  }

  propsFor(key: BoxKey) {
    return {
      ref: (element: Box | null) => {
        if (element) {
          this.elements.set(key, element);
          return;
        }
        const gone = this.elements.get(key);
        if (gone) this.remember(key, gone);
        this.elements.delete(key);
      },
      onFocus: () => this.use(key),
      onBlur: (event: { currentTarget: Box }) => this.remember(key, event.currentTarget),
      onSelect: (event: { currentTarget: Box }) => this.remember(key, event.currentTarget),
    };
  }

  get last(): BoxKey {
    return this.lastUsed;
  }

  use(key: BoxKey) {
    this.lastUsed = key;
  }

  /** The box's selection: live when it is on screen, else as it was last seen (else its end). */
  rangeOf(key: BoxKey, length: number): Range {
    const element = this.elements.get(key);
    if (element) return { start: element.selectionStart ?? length, end: element.selectionEnd ?? length };
    return this.ranges.get(key) ?? { start: length, end: length };
  }

  /** After the box's text changed: its caret goes to `caret`, with the focus when it is on screen. */
  caretAfterChange(key: BoxKey, caret: number) {
    this.ranges.set(key, { start: caret, end: caret });
    if (this.elements.has(key)) this.pending = { box: key, caret };
  }

  /** Runs after drawing, once the box shows its new text. */
  placePendingCaret() {
    const pending = this.pending;
    this.pending = null;
    const element = pending && this.elements.get(pending.box);
    if (!pending || !element) return;
    element.focus();
    element.setSelectionRange(pending.caret, pending.caret);
  }
}

type Preview = { kind: "none" } | { kind: "html"; html: string } | { kind: "error"; message: string };

/** The typeset formula, or the typesetter's message without its parse-error label. */
function typeset(tex: string, placement: FormulaKind): Preview {
  const source = tex.trim();
  if (source === "") return { kind: "none" };
  try {
    return { kind: "html", html: katex.renderToString(source, { displayMode: placement === "block", throwOnError: true, trust: false }) };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    return { kind: "error", message: message.replace(/^KaTeX parse error:\s*/, "") };
  }
}

const FOCUSABLE = "button:not(:disabled), textarea, input, [tabindex]:not([tabindex='-1'])";

/**
 * The maths dialog: palettes of symbols and structures in tabs, a matrix builder and a truth-table
 * builder, all writing into a TeX box whose formula is typeset live underneath.
 */
export default function MathInputModal({ defaultTab, initialTex, editing, selectionText, defaultPlacement, onInsertFormula, onInsertHtml, onClose }: MathDialogProps) {
  const [tab, setTab] = useState<MathTab>(() => mathTabOrDefault(defaultTab));
  const [tex, setTex] = useState(() => initialTex || selectionText.trim());
  const [placement, setPlacement] = useState<FormulaKind>(defaultPlacement);
  const [grid, setGrid] = useState(() => emptyGrid(2, 2));
  const [style, setStyle] = useState<MatrixStyle>("pmatrix");
  const [variablesText, setVariablesText] = useState("p, q");
  const [headings, setHeadings] = useState<Heading[]>([{ id: 0, text: "p \\land q" }]);
  const [labels, setLabels] = useState<readonly [string, string]>(["T", "F"]);

  const [boxes] = useState(() => new BoxTracker());
  const nextHeadingId = useRef(1);
  const box = useRef<HTMLDivElement>(null);

  const preview = useMemo(() => typeset(tex, editing ? "inline" : placement), [tex, placement, editing]);
  const canInsert = preview.kind === "html";
  const variables = useMemo(() => parseVariables(variablesText), [variablesText]);
  const currentTab = MATH_TABS.find((t) => t.id === tab) ?? MATH_TABS[0];

  useLayoutEffect(() => boxes.placePendingCaret());
  const boxProps = (key: BoxKey) => boxes.propsFor(key);

  /** The box's text, or null when the box no longer exists. */
  const textOf = (key: BoxKey): string | null => {
    if (key === "formula") return tex;
    const [kind, a, b] = key.split(":");
    if (kind === "cell") return grid[Number(a)]?.[Number(b)] ?? null;
    return headings.find((h) => h.id === Number(a))?.text ?? null;
  };
  const setTextOf = (key: BoxKey, text: string) => {
    const [kind, a, b] = key.split(":");
    if (key === "formula") setTex(text);
    else if (kind === "cell") setGrid((g) => g.map((row, r) => (r === Number(a) ? row.map((cell, c) => (c === Number(b) ? text : cell)) : row)));
    else setHeadings((hs) => hs.map((h) => (h.id === Number(a) ? { ...h, text } : h)));
  };

  /** Writes `entry` into `key` in place of its selection and puts the caret after it. */
  const writeInto = (key: BoxKey, entry: Pick<PaletteItem, "tex" | "wrap">) => {
    const text = textOf(key) ?? "";
    const range = boxes.rangeOf(key, text.length);
    const result = insertAt(text, range.start, range.end, entry);
    setTextOf(key, result.text);
    boxes.caretAfterChange(key, result.caret);
  };

  const onPalette = (entry: PaletteItem) => {
    // A box that is gone (its row, column or heading removed) hands over to the formula box.
    const target = textOf(boxes.last) === null ? "formula" : boxes.last;
    boxes.use(target);
    writeInto(target, entry);
  };

  const addMatrixToFormula = () => {
    boxes.use("formula");
    writeInto("formula", { tex: buildMatrixLatex(grid, style) });
  };

  const insert = () => {
    if (canInsert) onInsertFormula(tex.trim(), editing ? "inline" : placement);
  };

  const onFormulaKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    } else if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      insert();
    }
  };

  // Tab keeps the focus inside the dialog; the arrow keys move along the tab strip.
  const onBoxKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || !box.current) return;
    const focusable = Array.from(box.current.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (focusable.length === 0) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };
  const onTabKeyDown = (event: KeyboardEvent, index: number) => {
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = MATH_TABS[(index + step + MATH_TABS.length) % MATH_TABS.length];
    setTab(next.id);
    box.current?.querySelector<HTMLElement>(`#mm-tab-${next.id}`)?.focus();
  };

  const onOverlayMouseDown = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onClose();
  };

  const resize = (rows: number, columns: number) => setGrid((g) => resizeGrid(g, rows, columns));
  const insertTable = () => {
    const html = buildTruthTableHtml(variables, headings.map((h) => h.text), labels);
    if (html && onInsertHtml) onInsertHtml(html);
  };

  const title = editing ? "Edit formula" : "Insert maths";
  return (
    <div className="mm-overlay" onMouseDown={onOverlayMouseDown}>
      <div className="mm-box" role="dialog" aria-modal="true" aria-label="Insert maths" ref={box} onKeyDown={onBoxKeyDown}>
        <div className="mm-head">
          <span className="mm-title">∑ {title}</span>
          <button type="button" className="mm-close" aria-label="Close" onClick={onClose}>
            ×
          </button>
        </div>
        <div className="mm-tabs" role="tablist" aria-label="Kinds of symbols">
          {MATH_TABS.map((t, index) => (
            <button
              key={t.id}
              id={`mm-tab-${t.id}`}
              type="button"
              role="tab"
              className={t.id === tab ? "mm-tab on" : "mm-tab"}
              aria-selected={t.id === tab}
              tabIndex={t.id === tab ? 0 : -1}
              onClick={() => setTab(t.id)}
              onKeyDown={(event) => onTabKeyDown(event, index)}
            >
              {t.label}
            </button>
          ))}
        </div>
        <div className="mm-middle" role="tabpanel" aria-labelledby={`mm-tab-${tab}`}>
          {currentTab.items && (
            <div className="mm-palette">
              {currentTab.items.map((entry) => (
                <button
                  key={entry.label}
                  type="button"
                  className="mm-sym"
                  title={paletteTooltip(entry)}
                  aria-label={entry.label}
                  onMouseDown={(event) => {
                    // Acts on the press and keeps the focus (and the caret) in the box in use.
                    event.preventDefault();
                    if (event.button === 0) onPalette(entry);
                  }}
                  onClick={(event) => {
                    if (event.detail === 0) onPalette(entry);
                  }}
                >
                  <span className="mm-sym-glyph">{entry.glyph}</span>
                  <span className="mm-sym-label">{entry.label}</span>
                </button>
              ))}
            </div>
          )}
          {currentTab.builder === "matrix" && (
            <MatrixBuilder grid={grid} style={style} onResize={resize} onStyle={setStyle} onCell={(r, c, text) => setTextOf(`cell:${r}:${c}`, text)} cellProps={(r, c) => boxProps(`cell:${r}:${c}`)} onAdd={addMatrixToFormula} />
          )}
          {currentTab.builder === "truthTable" && (
            <TruthTableBuilder
              variablesText={variablesText}
              variableCount={variables.length}
              onVariables={setVariablesText}
              labels={labels}
              onLabels={setLabels}
              headings={headings}
              onHeading={(id, text) => setTextOf(`heading:${id}`, text)}
              headingProps={(id) => boxProps(`heading:${id}`)}
              onAddHeading={() => setHeadings((hs) => [...hs, { id: nextHeadingId.current++, text: "" }])}
              onRemoveHeading={(id) => setHeadings((hs) => hs.filter((h) => h.id !== id))}
              canInsert={variables.length > 0 && onInsertHtml !== undefined}
              onInsert={insertTable}
            />
          )}
          <label className="mm-label" htmlFor="mm-formula">
            Formula (LaTeX; built by the buttons above, or type it)
          </label>
          <textarea
            id="mm-formula"
            className="mm-field"
            autoFocus
            spellCheck={false}
            value={tex}
            placeholder="e.g.  \frac{-b \pm \sqrt{b^2-4ac}}{2a}"
            onChange={(event) => setTex(event.target.value)}
            onKeyDown={onFormulaKeyDown}
            {...boxProps("formula")}
          />
          <div className="mm-label">Preview</div>
          <div className={`mm-prev-box${preview.kind === "error" ? " mm-prev-error" : ""}`} aria-live="polite">
            {preview.kind === "none" && <span className="mm-prev-empty">the formula appears here…</span>}
            {preview.kind === "error" && `⚠ ${preview.message}`}
            {preview.kind === "html" && <span className="mm-prev-math" dangerouslySetInnerHTML={{ __html: preview.html }} />}
          </div>
        </div>
        <div className="mm-footer">
          {!editing && (
            <div className="mm-place" role="group" aria-label="Placement">
              <button type="button" className={placement === "inline" ? "mm-chip on" : "mm-chip"} aria-pressed={placement === "inline"} onClick={() => setPlacement("inline")}>
                In the line
              </button>
              <button type="button" className={placement === "block" ? "mm-chip on" : "mm-chip"} aria-pressed={placement === "block"} onClick={() => setPlacement("block")}>
                On its own line
              </button>
            </div>
          )}
          <button type="button" className="mm-btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="mm-btn mm-insert" disabled={!canInsert} onClick={insert}>
            {editing ? "Save" : "Insert"} (Ctrl+Enter)
          </button>
        </div>
      </div>
    </div>
  );
}
