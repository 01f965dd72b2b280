import type { Editor } from "@tiptap/core";
import { memo, useEffect, type RefObject } from "react";
import { EditorIcon } from "./editorIcons";
import { MARKS } from "./Toolbar";
import { ToolButton } from "./ToolButton";
import { useEditorState, useStateIfChanged } from "./useEditorState";

/** How long the bar waits for the selection to settle before it moves. */
export const BUBBLE_DELAY_MS = 80;

const BUBBLE_MARKS = MARKS.filter((m) => ["bold", "italic", "underline", "subscript", "superscript"].includes(m.name));

const activeMarks = (editor: Editor) =>
  Object.fromEntries(BUBBLE_MARKS.map((m) => [m.name, editor.isActive(m.name)])) as Record<string, boolean>;

interface Place {
  left: number;
  top: number;
}

/** Where the bar stands over the selection, in the frame's coordinates; null when it is hidden. */
function placeOver(editor: Editor, frame: HTMLElement): Place | null {
  const { selection } = editor.state;
  if (!editor.isFocused || selection.empty) return null;
  try {
    const start = editor.view.coordsAtPos(selection.from);
    const end = editor.view.coordsAtPos(selection.to);
    const box = frame.getBoundingClientRect();
    const left = start.top === end.top ? (start.left + end.right) / 2 : (Math.min(start.left, end.left) + Math.max(start.right, end.right)) / 2;
    return { left: left - box.left, top: Math.min(start.top, end.top) - box.top };
  } catch {
    return null;
  }
}

const samePlace = (a: Place | null, b: Place | null) => a === b || (a !== null && b !== null && a.left === b.left && a.top === b.top);

export interface SelectionToolbarProps {
  editor: Editor;
  frame: RefObject<HTMLElement | null>;
  onMaths: () => void;
}

/** The small dark bar that floats above a non-empty selection while the editor has the focus. */
export const SelectionToolbar = memo(function SelectionToolbar({ editor, frame, onMaths }: SelectionToolbarProps) {
  // Hidden while the student types: the bar is told so at every keystroke, and only a change counts.
  const [place, setPlace] = useStateIfChanged<Place | null>(() => null, samePlace);
  const active = useEditorState(editor, activeMarks);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const follow = () => {
      clearTimeout(timer);
      if (!editor.isFocused || editor.state.selection.empty) {
        setPlace(null);
        return;
      }
      timer = setTimeout(() => setPlace(frame.current ? placeOver(editor, frame.current) : null), BUBBLE_DELAY_MS);
    };
    editor.on("selectionUpdate", follow);
    editor.on("focus", follow);
    editor.on("blur", follow);
    return () => {
      clearTimeout(timer);
      editor.off("selectionUpdate", follow);
      editor.off("focus", follow);
      editor.off("blur", follow);
    };
  }, [editor, frame, setPlace]);

  if (!place) return null;
  return (
    <div className="rte-bubble" role="toolbar" aria-label="Selection" style={{ left: place.left, top: place.top }}>
      {BUBBLE_MARKS.map((mark) => (
        <ToolButton key={mark.name} title={mark.title} active={active[mark.name]} onRun={() => mark.toggle(editor.chain().focus()).run()}>
          <EditorIcon name={mark.icon} />
        </ToolButton>
      ))}
      <ToolButton title="Turn the selection into maths" onRun={onMaths}>
        ∑
      </ToolButton>
    </div>
  );
});
