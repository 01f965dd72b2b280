import { useCallback, useState } from "react";
import { safeLocalStorage } from "../../../helpers/SafeJSONParse";
import "../../styles/ui/tools/NotesInput.css";
import { FloatingToolWindow } from "../floatingWindow/FloatingToolWindow";
import { NotebookIcon } from "../floatingWindow/toolIcons";
import type { ToolWindowProps } from "../floatingWindow/ToolToggle";
import { notesDefaultLayout } from "../floatingWindow/toolLayout";
import { TextEditor } from "../inputs/richEditor/TextEditor";

/** Local-storage keys of the notes; the notes never leave this computer. */
export const NOTES_KEY = "studentNotes";
export const NOTES_LAYOUT_KEY = "noteLayout";

// Resized at the right and bottom edges and at the corners; the top and left edges stay put.
const NOTES_RESIZING = {
  top: false,
  left: false,
  right: true,
  bottom: true,
  topLeft: true,
  topRight: true,
  bottomLeft: true,
  bottomRight: true,
};

function readNotes(): string {
  try {
    return safeLocalStorage()?.getItem(NOTES_KEY) ?? "";
  } catch {
    return "";
  }
}

/** The notes pad in its floating window; nothing while closed. */
export default function NotesInput({ open, onClose }: ToolWindowProps) {
  return (
    <FloatingToolWindow
      open={open}
      storageKey={NOTES_LAYOUT_KEY}
      defaultLayout={notesDefaultLayout}
      storeAfterViewportResize="always"
      animateClose
      enableResizing={NOTES_RESIZING}
      className="notes-window"
      title="Notes"
      icon={<NotebookIcon />}
      onClose={onClose}
    >
      <NotesEditor />
    </FloatingToolWindow>
  );
}

/** The editor, created with the stored notes each time the window opens; every change is stored at once. */
function NotesEditor() {
  const [initial] = useState(readNotes);
  const store = useCallback((html: string) => {
    try {
      safeLocalStorage()?.setItem(NOTES_KEY, html);
    } catch (error) {
      console.error(`Could not store ${NOTES_KEY}:`, error);
    }
  }, []);
  return (
    <div className="notes-editor">
      <TextEditor value={initial} onChange={store} label="Notes" />
    </div>
  );
}
