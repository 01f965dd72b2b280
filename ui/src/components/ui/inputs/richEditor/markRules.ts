import type { MarkType } from "@tiptap/pm/model";
import type { EditorState } from "@tiptap/pm/state";

/**
 * Whether mark `type` can be put on the selection: some inline content in it sits in a parent that
 * allows the mark and carries no mark that excludes it (inline code excludes every other mark).
 * The same answer as a dry run of the command, at a fraction of its cost: the toolbar asks this for
 * every mark after every keystroke.
 */
export function canSetMark(state: EditorState, type: MarkType): boolean {
  const { selection } = state;
  const cursor = "$cursor" in selection ? (selection.$cursor as EditorState["selection"]["$from"] | null) : null;
  if (cursor) {
    const marks = state.storedMarks ?? cursor.marks();
    return cursor.parent.type.allowsMarkType(type) && (!!type.isInSet(marks) || !marks.some((m) => m.type.excludes(type)));
  }
  return selection.ranges.some(({ $from, $to }) => {
    let allowed = false;
    state.doc.nodesBetween($from.pos, $to.pos, (node, _pos, parent) => {
      if (allowed) return false;
      if (node.isInline) {
        allowed = (!parent || parent.type.allowsMarkType(type)) && (!!type.isInSet(node.marks) || !node.marks.some((m) => m.type.excludes(type)));
      }
      return !allowed;
    });
    return allowed;
  });
}
