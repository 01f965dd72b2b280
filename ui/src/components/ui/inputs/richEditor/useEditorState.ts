import type { Editor } from "@tiptap/core";
import { useCallback, useEffect, useRef, useState } from "react";

/** True when two flat records hold the same values. */
export function shallowEqual<T extends object>(a: T, b: T): boolean {
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

/**
 * `useState` whose setter does nothing when the value equals (by `equal`) the one last set.
 *
 * React keeps every state update of a component in the component's queue until it next renders,
 * even an update it found to change nothing; a component that does not re-render (a memoised one
 * whose props stay the same) never empties that queue. A setter called on every keystroke with
 * the same value would so keep one update per keystroke for the whole exam. The value last set is
 * compared here instead, and only a change reaches React.
 */
export function useStateIfChanged<T>(initial: () => T, equal: (a: T, b: T) => boolean = Object.is): [T, (next: T) => void] {
  const [state, setState] = useState(initial);
  const last = useRef(state);
  const set = useCallback(
    (next: T) => {
      if (equal(last.current, next)) return;
      last.current = next;
      setState(next);
    },
    // The comparison is fixed for the component's life, like the initial value.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  return [state, set];
}

/**
 * A value derived from the editor, recomputed after every transaction, focus and blur. The owner
 * re-renders only when the value changes, so a keystroke that changes nothing the view shows
 * costs one comparison and leaves nothing behind. `select` should be a stable function (declared
 * at module level).
 */
export function useEditorState<T extends object>(editor: Editor, select: (editor: Editor) => T): T {
  const [state, setState] = useStateIfChanged(() => select(editor), shallowEqual);
  useEffect(() => {
    const update = () => setState(select(editor));
    update();
    editor.on("transaction", update);
    editor.on("focus", update);
    editor.on("blur", update);
    return () => {
      editor.off("transaction", update);
      editor.off("focus", update);
      editor.off("blur", update);
    };
  }, [editor, select, setState]);
  return state;
}
