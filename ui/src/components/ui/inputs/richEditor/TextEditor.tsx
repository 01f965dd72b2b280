// The answer editor as the screens use it.
//
//   <TextEditor value={answerHtml} onChange={(html) => …} />
//
// - `value` (also accepted as `state`): the answer HTML shown. It is the content when the editor is
//   created; afterwards a changed value replaces the content unless it matches what the editor
//   holds (trimmed) or one of the editor's own recent reports, so echoing every reported value
//   back, however late, never moves the cursor or drops a key. An empty or missing value never
//   clears the editor: to show another answer, mount a fresh editor (give it a `key` per question).
// - `onChange(html)`: called synchronously after every change of the document with the whole
//   document as answer HTML ("<p></p>" when empty). Expect one call per keystroke.
//
// The placeholder is "Type your answer here", pictures are refused, HTML pasted from office programs
// is cleaned first, and the editor's messages become "info" notices in the store's notification area.
import { useCallback } from "react";
import { newNotification } from "../../../../helpers/notification";
import { setNotification } from "../../../../store/NotificationStore";
import { useAppDispatch } from "../../../../store/Store";
import { RichEditorCore } from "./RichEditorCore";
import { officePasteCleaner } from "./wordPaste";

export const ANSWER_PLACEHOLDER = "Type your answer here";

export interface TextEditorProps {
  value?: string | null;
  /** The same as `value`; the answer's stored state. `value` wins when both are given. */
  state?: string | null;
  onChange?: (html: string) => void;
  /** The editing area's accessible name, or the ids of the elements that name it. */
  label?: string;
  labelledBy?: string;
}

/** The application's answer editor: the rich-text editor with this system's options and notices. */
export function TextEditor({ value, state, onChange, label, labelledBy }: TextEditorProps) {
  const dispatch = useAppDispatch();
  const notify = useCallback((message: string) => dispatch(setNotification(newNotification("info", message))), [dispatch]);
  return <RichEditorCore value={value ?? state} onChange={onChange} label={label} labelledBy={labelledBy} placeholder={ANSWER_PLACEHOLDER} allowPictures={false} onNotice={notify} pasteCleaner={officePasteCleaner} />;
}
