import type { Editor } from "@tiptap/core";
import { memo, useEffect } from "react";
import { countDocument, countsLabel } from "./textCounts";
import { useStateIfChanged } from "./useEditorState";

const labelFor = (editor: Editor) => countsLabel(countDocument(editor.state.doc));

/** Word and character counts, recounted after every change of the document, and the formula tip. */
export const StatusBar = memo(function StatusBar({ editor }: { editor: Editor }) {
  const [label, setLabel] = useStateIfChanged(() => labelFor(editor));
  useEffect(() => {
    const recount = () => setLabel(labelFor(editor));
    recount();
    editor.on("update", recount);
    return () => {
      editor.off("update", recount);
    };
  }, [editor, setLabel]);
  return (
    <div className="rte-status">
      <span>{label}</span>
      <span>Tip: click a formula to change it</span>
    </div>
  );
});
