/** The written answer of a theory question: the rich-text answer editor, keyed per position by its owner. */
export function EssayAnswer({ value, onChange }: { value: string; onChange: (html: string) => void }) {
  return (
    <textarea
      className="essay-answer-interim"
      aria-label="Your answer"
      defaultValue={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}
