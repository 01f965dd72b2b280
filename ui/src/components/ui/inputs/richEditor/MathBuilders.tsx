import type { FocusEvent, SyntheticEvent } from "react";
import { MATRIX_STYLES, MAX_MATRIX_SIZE, TRUTH_LABELS, truthTableCountText, type MatrixGrid, type MatrixStyle } from "./mathSymbols";

/** An extra truth-table column; the id keeps a box's identity when another heading is removed. */
export interface Heading {
  id: number;
  text: string;
}

type Box = HTMLInputElement | HTMLTextAreaElement;

/** What the dialog attaches to each box a palette click can write into. */
export interface BoxProps {
  ref: (element: Box | null) => void;
  onFocus: () => void;
  onBlur: (event: FocusEvent<Box>) => void;
  onSelect: (event: SyntheticEvent<Box>) => void;
}

function Stepper({ label, value, onChange }: { label: string; value: number; onChange: (value: number) => void }) {
  return (
    <div className="mm-stepper" role="group" aria-label={label}>
      <span className="mm-stepper-label">{label}</span>
      <button type="button" className="mm-chip" aria-label={`Fewer ${label}`} disabled={value <= 1} onClick={() => onChange(value - 1)}>
        −
      </button>
      <span className="mm-stepper-value">{value}</span>
      <button type="button" className="mm-chip" aria-label={`More ${label}`} disabled={value >= MAX_MATRIX_SIZE} onClick={() => onChange(value + 1)}>
        +
      </button>
    </div>
  );
}

export interface MatrixBuilderProps {
  grid: MatrixGrid;
  style: MatrixStyle;
  onResize: (rows: number, columns: number) => void;
  onStyle: (style: MatrixStyle) => void;
  onCell: (row: number, column: number, text: string) => void;
  cellProps: (row: number, column: number) => BoxProps;
  onAdd: () => void;
}

/** Rows, columns, bracket kind and a box per cell; "Add to formula ↓" hands the TeX to the formula box. */
export function MatrixBuilder({ grid, style, onResize, onStyle, onCell, cellProps, onAdd }: MatrixBuilderProps) {
  const rows = grid.length;
  const columns = grid[0]?.length ?? 0;
  const placeholder = (r: number, c: number) => (style === "cases" ? (c === 0 ? "2x + y = 3" : undefined) : `a${r + 1}${c + 1}`);
  return (
    <section className="mm-builder" aria-label="Matrix">
      <h3 className="mm-builder-head">Matrix, determinant or simultaneous equations</h3>
      <div className="mm-row">
        <Stepper label="Rows" value={rows} onChange={(n) => onResize(n, columns)} />
        <Stepper label="Columns" value={columns} onChange={(n) => onResize(rows, n)} />
      </div>
      <div className="mm-row mm-chips" role="group" aria-label="Brackets">
        {MATRIX_STYLES.map((s) => (
          <button key={s.id} type="button" className={s.id === style ? "mm-chip on" : "mm-chip"} title={s.tooltip} aria-pressed={s.id === style} onClick={() => onStyle(s.id)}>
            {s.chip}
          </button>
        ))}
      </div>
      <div className="mm-grid" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
        {grid.map((row, r) =>
          row.map((cell, c) => (
            <input
              key={`${r}:${c}`}
              className="mm-cell"
              type="text"
              spellCheck={false}
              aria-label={`Row ${r + 1}, column ${c + 1}`}
              placeholder={placeholder(r, c)}
              value={cell}
              onChange={(event) => onCell(r, c, event.target.value)}
              {...cellProps(r, c)}
            />
          )),
        )}
      </div>
      <p className="mm-hint">Type numbers or letters (2x, -3, 1/2). Click a symbol in another tab to put it in the box you are in.</p>
      <button type="button" className="mm-go" onClick={onAdd}>
        Add to formula ↓
      </button>
    </section>
  );
}

export interface TruthTableBuilderProps {
  variablesText: string;
  variableCount: number;
  onVariables: (text: string) => void;
  labels: readonly [string, string];
  onLabels: (labels: readonly [string, string]) => void;
  headings: readonly Heading[];
  onHeading: (id: number, text: string) => void;
  headingProps: (id: number) => BoxProps;
  onAddHeading: () => void;
  onRemoveHeading: (id: number) => void;
  canInsert: boolean;
  onInsert: () => void;
}

/** Variables, value labels and extra columns; "Insert table into the text" hands the table over. */
export function TruthTableBuilder(props: TruthTableBuilderProps) {
  const { variablesText, variableCount, onVariables, labels, onLabels, headings, onHeading, headingProps, onAddHeading, onRemoveHeading, canInsert, onInsert } = props;
  return (
    <section className="mm-builder" aria-label="Truth table">
      <h3 className="mm-builder-head">Truth table</h3>
      <div className="mm-row">
        <label className="mm-builder-label" htmlFor="mm-variables">
          Variables
        </label>
        <input id="mm-variables" className="mm-cell mm-variables" type="text" spellCheck={false} placeholder="p, q, r" value={variablesText} onChange={(event) => onVariables(event.target.value)} />
        <span className="mm-count">{truthTableCountText(variableCount)}</span>
      </div>
      <div className="mm-row" role="group" aria-label="Values">
        <span className="mm-builder-label">Values</span>
        {TRUTH_LABELS.map((pair) => (
          <button key={pair[0]} type="button" className={labels[0] === pair[0] ? "mm-chip on" : "mm-chip"} aria-pressed={labels[0] === pair[0]} onClick={() => onLabels(pair)}>
            {pair.join(" / ")}
          </button>
        ))}
      </div>
      <p className="mm-hint">Extra columns, left empty to be filled in (use the symbols above):</p>
      {headings.map((heading, index) => (
        <div className="mm-row" key={heading.id}>
          <input
            className="mm-cell mm-heading"
            type="text"
            spellCheck={false}
            placeholder="p \land q"
            aria-label={`Extra column ${index + 1}`}
            value={heading.text}
            onChange={(event) => onHeading(heading.id, event.target.value)}
            {...headingProps(heading.id)}
          />
          <button type="button" className="mm-chip" aria-label="Remove column" onClick={() => onRemoveHeading(heading.id)}>
            ×
          </button>
        </div>
      ))}
      <div className="mm-row">
        <button type="button" className="mm-chip" onClick={onAddHeading}>
          + Column
        </button>
        <button type="button" className="mm-go" disabled={!canInsert} onClick={onInsert}>
          Insert table into the text
        </button>
      </div>
    </section>
  );
}
