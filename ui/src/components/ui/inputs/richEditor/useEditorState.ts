import type { Editor } from "@tiptap/core";
import { useEffect, useState } from "react";

/** True when two flat records hold the same values. */
export function shallowEqual<T extends object>(a: T, b: T): boolean {
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

/**
 * A value derived from the editor, recomputed after every transaction, focus and blur. The owner
 * re-renders only when the value changes, so a keystroke that changes nothing the view shows
 * costs one comparison. `select` should be a stable function (declared at module level).
 */
export function useEditorState<T extends object>(editor: Editor, select: (editor: Editor) => T): T {
  const [state, setState] = useState(() => select(editor));
  useEffect(() => {
    const update = () => {
      const next = select(editor);
      setState((previous) => (shallowEqual(previous, next) ? previous : next));
    };
    update();
    editor.on("transaction", update);
    editor.on("focus", update);
    editor.on("blur", update);
    return () => {
      editor.off("transaction", update);
      editor.off("focus", update);
      editor.off("blur", update);
    };
  }, [editor, select]);
  return state;
}
