import { useRef } from "react";
import { useModalFocus } from "../../hooks/useModalFocus";
import "../../styles/exam/AutoAdvancePrompt.css";
import { Svg } from "../../ui/icons";

const SkipNextIcon = () => (
  <Svg size="1.4rem">
    <path d="m5 4 10 8-10 8V4z" />
    <path d="M19 5v14" />
  </Svg>
);

interface AutoAdvancePromptProps {
  onKeepOn: () => void;
  onTurnOff: () => void;
  onNeverAsk: () => void;
}

/**
 * Asks, without blocking the exam, whether choosing an answer should keep moving the student on.
 * The clock, the pointer and the pending move carry on behind it (it is no modal dialog, so it does
 * not hold the move back); the keyboard is led into it and kept there until it is answered, since
 * a keyboard user who tabbed past it could not tell where it went, and is led back afterwards.
 */
export function AutoAdvancePrompt({ onKeepOn, onTurnOff, onNeverAsk }: AutoAdvancePromptProps) {
  const prompt = useRef<HTMLDivElement>(null);
  const keepFocus = useModalFocus(prompt);
  return (
    <div
      className="auto-advance-prompt"
      role="dialog"
      aria-labelledby="auto-advance-title"
      aria-describedby="auto-advance-text"
      ref={prompt}
      onKeyDown={keepFocus}
    >
      <span className="auto-advance-icon">
        <SkipNextIcon />
      </span>
      <div className="auto-advance-body">
        <h2 id="auto-advance-title">Move to the next question after you choose an answer?</h2>
        <p id="auto-advance-text">That&apos;s what happens now. You can change it any time in Settings.</p>
        <div className="auto-advance-actions">
          <button type="button" className="auto-advance-main" onClick={onKeepOn}>
            Yes, keep it on
          </button>
          <button type="button" className="auto-advance-off" onClick={onTurnOff}>
            No, turn it off
          </button>
          <button type="button" className="auto-advance-never" onClick={onNeverAsk}>
            Never show this again
          </button>
        </div>
      </div>
    </div>
  );
}
