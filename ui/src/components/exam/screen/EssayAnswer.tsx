import { TextEditor } from "../../ui/inputs/richEditor/TextEditor";

/** The written answer of a theory question; its owner keys it per position so text never carries over. */
export function EssayAnswer({ value, onChange, labelledBy }: { value: string; onChange: (html: string) => void; labelledBy?: string }) {
  return <TextEditor value={value} onChange={onChange} labelledBy={labelledBy} />;
}
