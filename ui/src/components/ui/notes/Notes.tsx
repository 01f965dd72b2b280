import { lazy } from "react";
import { NotebookIcon } from "../floatingWindow/toolIcons";
import { ToolToggle } from "../floatingWindow/ToolToggle";

// The notes window loads only when the student first opens it.
const NotesInput = lazy(() => import("./NotesInput"));

/** The header button that opens and closes the notes pad. */
export function Notes() {
  return <ToolToggle name="Notes" icon={<NotebookIcon />} Window={NotesInput} />;
}
