import type { ChainedCommands, Editor } from "@tiptap/core";
import { memo } from "react";
import { redoDepth, undoDepth } from "@tiptap/pm/history";
import { ColourMenu } from "./ColourMenu";
import { EditorIcon, type IconName } from "./editorIcons";
import type { MathTab } from "./mathDialog";
import { canSetMark } from "./markRules";
import { FONT_SIZES, HIGHLIGHTS, sizeListValue, TEXT_COLOURS } from "./palette";
import { ToolButton } from "./ToolButton";
import { useEditorState } from "./useEditorState";

/** The mark buttons, shared with the selection toolbar; `toggle` runs on a chain or a dry run. */
export const MARKS = [
  { name: "bold", title: "Bold", icon: "bold", toggle: (c: ChainedCommands) => c.toggleBold() },
  { name: "italic", title: "Italic", icon: "italic", toggle: (c: ChainedCommands) => c.toggleItalic() },
  { name: "underline", title: "Underline", icon: "underline", toggle: (c: ChainedCommands) => c.toggleUnderline() },
  { name: "strike", title: "Strikethrough", icon: "strike", toggle: (c: ChainedCommands) => c.toggleStrike() },
  { name: "subscript", title: "Subscript", icon: "subscript", toggle: (c: ChainedCommands) => c.toggleSubscript(), other: "superscript" },
  { name: "superscript", title: "Superscript", icon: "superscript", toggle: (c: ChainedCommands) => c.toggleSuperscript(), other: "subscript" },
  { name: "code", title: "Inline code", icon: "code", toggle: (c: ChainedCommands) => c.toggleCode() },
] as const satisfies readonly { name: string; title: string; icon: IconName; toggle: (c: ChainedCommands) => ChainedCommands; other?: string }[];

/**
 * Whether a mark button can act: an active mark can always be taken off; sub- and superscript
 * each take the other's place; otherwise the mark must be allowed where the selection is.
 */
function markAllowed(editor: Editor, mark: (typeof MARKS)[number]): boolean {
  if (editor.isActive(mark.name)) return true;
  if ("other" in mark && editor.isActive(mark.other)) return true;
  return canSetMark(editor.state, editor.schema.marks[mark.name]);
}

const CODE = MARKS[MARKS.length - 1];

const ALIGNMENTS = [
  { value: "left", icon: "alignLeft" },
  { value: "center", icon: "alignCenter" },
  { value: "right", icon: "alignRight" },
  { value: "justify", icon: "alignJustify" },
] as const satisfies readonly { value: string; icon: IconName }[];

const BLOCKS = [
  { name: "bulletList", title: "Bullet list", icon: "bulletList", run: (e: Editor) => e.chain().focus().toggleBulletList().run() },
  { name: "orderedList", title: "Numbered list", icon: "numberedList", run: (e: Editor) => e.chain().focus().toggleOrderedList().run() },
  { name: "blockquote", title: "Quote", icon: "quote", run: (e: Editor) => e.chain().focus().toggleBlockquote().run() },
  { name: "codeBlock", title: "Code block", icon: "codeBlock", run: (e: Editor) => e.chain().focus().toggleCodeBlock().run() },
] as const satisfies readonly { name: string; title: string; icon: IconName; run: (e: Editor) => boolean }[];

const MATHS: readonly { glyph: string; title: string; tab: MathTab; direct?: boolean }[] = [
  { glyph: "√", title: "Square root, power, fraction…", tab: "structures" },
  { glyph: "[ ]", title: "Matrix or determinant", tab: "matrix" },
  { glyph: "∧", title: "Logic and truth tables", tab: "logic" },
  { glyph: "∈", title: "Sets", tab: "sets" },
  { glyph: "≤", title: "Operators and arrows", tab: "relations" },
  { glyph: "π", title: "Greek letters", tab: "greek" },
  { glyph: "Ω More", title: "All maths symbols", tab: "structures", direct: true },
];

const TABLE_COMMANDS = [
  { title: "Add column before", icon: "columnBefore", run: (e: Editor) => e.chain().focus().addColumnBefore().run() },
  { title: "Add column after", icon: "columnAfter", run: (e: Editor) => e.chain().focus().addColumnAfter().run() },
  { title: "Delete column", icon: "deleteColumn", run: (e: Editor) => e.chain().focus().deleteColumn().run() },
  { title: "Add row before", icon: "rowBefore", run: (e: Editor) => e.chain().focus().addRowBefore().run() },
  { title: "Add row after", icon: "rowAfter", run: (e: Editor) => e.chain().focus().addRowAfter().run() },
  { title: "Delete row", icon: "deleteRow", run: (e: Editor) => e.chain().focus().deleteRow().run() },
  { title: "Merge cells", icon: "merge", run: (e: Editor) => e.chain().focus().mergeCells().run() },
  { title: "Split cell", icon: "split", run: (e: Editor) => e.chain().focus().splitCell().run() },
  { title: "Delete table", icon: "deleteTable", run: (e: Editor) => e.chain().focus().deleteTable().run() },
] as const satisfies readonly { title: string; icon: IconName; run: (e: Editor) => boolean }[];

type MarkName = (typeof MARKS)[number]["name"];

/** Everything the toolbar shows, as flat values so an unchanged state re-renders nothing. */
function toolbarState(editor: Editor) {
  const { state } = editor;
  const textStyle = editor.getAttributes("textStyle");
  const marks = Object.fromEntries(
    MARKS.flatMap((mark) => [
      [mark.name, editor.isActive(mark.name)],
      [`${mark.name}Allowed`, markAllowed(editor, mark)],
    ]),
  ) as Record<MarkName | `${MarkName}Allowed`, boolean>;
  const inTable = editor.isActive("table");
  return {
    ...marks,
    canUndo: undoDepth(state) > 0,
    canRedo: redoDepth(state) > 0,
    heading: [1, 2, 3].find((level) => editor.isActive("heading", { level })) ?? 0,
    size: sizeListValue(textStyle.fontSize),
    colour: (textStyle.color as string | undefined) ?? null,
    highlight: editor.isActive("highlight") ? ((editor.getAttributes("highlight").color as string | undefined) ?? null) : null,
    align: ALIGNMENTS.find((a) => editor.isActive({ textAlign: a.value }))?.value ?? "",
    bulletList: editor.isActive("bulletList"),
    orderedList: editor.isActive("orderedList"),
    blockquote: editor.isActive("blockquote"),
    codeBlock: editor.isActive("codeBlock"),
    inTable,
    canMerge: inTable && editor.can().mergeCells(),
    canSplit: inTable && editor.can().splitCell(),
  };
}

function Separator() {
  return <span className="rte-sep" aria-hidden="true" />;
}

export interface ToolbarProps {
  editor: Editor;
  onOpenMath: (tab: MathTab) => void;
}

/**
 * The editor's toolbar: history, headings and size, marks and colours, alignment, blocks, maths,
 * tables. It redraws only when what it shows changes, not when the owner redraws the editor.
 */
export const Toolbar = memo(function Toolbar({ editor, onOpenMath }: ToolbarProps) {
  const s = useEditorState(editor, toolbarState);
  const chain = () => editor.chain().focus();
  return (
    <div className="rte-bar" role="toolbar" aria-label="Formatting">
      <div className="rte-grp">
        <ToolButton title="Undo" disabled={!s.canUndo} onRun={() => chain().undo().run()}>
          <EditorIcon name="undo" />
        </ToolButton>
        <ToolButton title="Redo" disabled={!s.canRedo} onRun={() => chain().redo().run()}>
          <EditorIcon name="redo" />
        </ToolButton>
      </div>
      <Separator />
      <div className="rte-grp">
        <span className="rte-lbl">H</span>
        {([1, 2, 3] as const).map((level) => (
          <ToolButton key={level} title={`Heading ${level}`} active={s.heading === level} onRun={() => chain().toggleHeading({ level }).run()}>
            H{level}
          </ToolButton>
        ))}
        <select
          className="rte-select"
          aria-label="Text size"
          value={s.size}
          onChange={(event) => {
            const size = event.target.value;
            if (size) chain().setFontSize(size).run();
            else chain().unsetFontSize().run();
          }}
        >
          {FONT_SIZES.map((option) => (
            <option key={option.label} value={option.size}>
              {option.label}
            </option>
          ))}
        </select>
      </div>
      <Separator />
      <div className="rte-grp">
        {MARKS.filter((mark) => mark !== CODE).map((mark) => (
          <ToolButton
            key={mark.name}
            title={mark.title}
            active={s[mark.name]}
            disabled={!s[`${mark.name}Allowed`]}
            onRun={() => mark.toggle(chain()).run()}
          >
            <EditorIcon name={mark.icon} />
          </ToolButton>
        ))}
        <ColourMenu
          title="Text colour"
          icon="textColour"
          colours={TEXT_COLOURS}
          current={s.colour}
          noneLabel="Default colour"
          onPick={(colour) => (colour ? chain().setColor(colour).run() : chain().unsetColor().run())}
        />
        <ColourMenu
          title="Highlight"
          icon="highlight"
          colours={HIGHLIGHTS}
          current={s.highlight}
          noneLabel="No highlight"
          onPick={(colour) => (colour ? chain().setHighlight({ color: colour }).run() : chain().unsetHighlight().run())}
        />
        <ToolButton title={CODE.title} active={s.code} disabled={!s.codeAllowed} onRun={() => CODE.toggle(chain()).run()}>
          <EditorIcon name={CODE.icon} />
        </ToolButton>
      </div>
      <Separator />
      <div className="rte-grp">
        {ALIGNMENTS.map((a) => (
          <ToolButton key={a.value} title={`Align ${a.value}`} active={s.align === a.value} onRun={() => chain().setTextAlign(a.value).run()}>
            <EditorIcon name={a.icon} />
          </ToolButton>
        ))}
      </div>
      <Separator />
      <div className="rte-grp">
        {BLOCKS.map((block) => (
          <ToolButton key={block.name} title={block.title} active={s[block.name]} onRun={() => block.run(editor)}>
            <EditorIcon name={block.icon} />
          </ToolButton>
        ))}
        <ToolButton title="Divider" onRun={() => chain().setHorizontalRule().run()}>
          <EditorIcon name="divider" />
        </ToolButton>
      </div>
      <Separator />
      <div className="rte-grp">
        <span className="rte-lbl">Maths</span>
        {MATHS.map((m) => (
          <ToolButton key={m.title} title={m.title} className={m.direct ? "rte-math-btn rte-math-direct" : "rte-math-btn"} onRun={() => onOpenMath(m.tab)}>
            {m.glyph}
          </ToolButton>
        ))}
      </div>
      <Separator />
      <div className="rte-grp">
        <span className="rte-lbl">Table</span>
        <ToolButton title="Insert table" onRun={() => chain().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()}>
          <EditorIcon name="table" />
          Insert
        </ToolButton>
        {s.inTable &&
          TABLE_COMMANDS.map((command) => (
            <ToolButton
              key={command.title}
              title={command.title}
              disabled={(command.title === "Merge cells" && !s.canMerge) || (command.title === "Split cell" && !s.canSplit)}
              onRun={() => command.run(editor)}
            >
              <EditorIcon name={command.icon} />
            </ToolButton>
          ))}
      </div>
    </div>
  );
});
