import { useCallback, useEffect, useRef, useState, type Dispatch, type MutableRefObject, type SetStateAction } from "react";
import { selectExamMeta } from "../../../store/selectors";
import { useAppSelector } from "../../../store/Store";
import { useExamPreferences } from "../../hooks/useExamPreferences";
import type { Position, QuestionPaper } from "../../../records/examRecords";
import {
  AUTO_ADVANCE_DELAY_MS,
  autoAdvanceAskedKey,
  autoAdvanceDestination,
  shouldAskAboutAutoAdvance,
  triggersAutoAdvance,
} from "./autoAdvance";
import type { NavigationRules } from "./navigation";

interface AutoAdvanceOptions {
  paper: QuestionPaper;
  rules: NavigationRules;
  positionRef: MutableRefObject<Position>;
  setPosition: Dispatch<SetStateAction<Position>>;
}

export interface AutoAdvance {
  /** Hands a recorded answer over: the position answered, whether an option was chosen, and whether it was answered before. */
  onAnswered: (at: Position, byChoice: boolean, answeredBefore: boolean) => void;
  promptShown: boolean;
  keepOn: () => void;
  turnOff: () => void;
  neverAsk: () => void;
}

function readMark(key: string): string | null {
  try {
    return window.sessionStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeMark(key: string): void {
  try {
    window.sessionStorage.setItem(key, "1");
  } catch {
    // The student may then be asked again after a reload.
  }
}

// The modal dialogs of the exam screen mark themselves; the prompt itself is not modal.
const modalDialogOpen = () => document.querySelector('[aria-modal="true"]') !== null;

/** Moves the student on after the first answer to an objective question, and asks once per exam whether to keep doing so. */
export function useAutoAdvance({ paper, rules, positionRef, setPosition }: AutoAdvanceOptions): AutoAdvance {
  const { preferences, update } = useExamPreferences();
  const meta = useAppSelector(selectExamMeta);
  const askedKey = autoAdvanceAskedKey(meta.sessionId, meta.practiceMode);

  const [promptShown, setPromptShown] = useState(false);
  const pending = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const count = useRef(0);
  const askedThisVisit = useRef(false);
  // Read when a choice is made and when the move is due, without re-creating the handler.
  const latest = useRef({ paper, rules, preferences, askedKey });
  useEffect(() => {
    latest.current = { paper, rules, preferences, askedKey };
  });

  const cancel = useCallback(() => {
    clearTimeout(pending.current);
    pending.current = undefined;
  }, []);
  useEffect(() => cancel, [cancel]);

  const onAnswered = useCallback(
    (at: Position, byChoice: boolean, answeredBefore: boolean) => {
      const { paper, preferences, askedKey } = latest.current;
      const questionType = paper[at.subject]?.sections?.[at.section]?.questions?.[at.question]?.questionType;
      if (!triggersAutoAdvance({ questionType, byChoice, answeredBefore, autoAdvance: preferences.autoAdvance })) return;
      cancel();
      pending.current = setTimeout(() => {
        pending.current = undefined;
        const { paper, rules } = latest.current;
        const destination = autoAdvanceDestination({
          paper,
          answered: at,
          position: positionRef.current,
          rules,
          dialogOpen: modalDialogOpen(),
        });
        if (!destination) return;
        setPosition(destination);
        if (!rules.oneAtATime) {
          const id = paper[destination.subject]?.sections?.[destination.section]?.questions?.[destination.question]?.id;
          document.getElementById(`exam-q-${id}`)?.scrollIntoView?.({ behavior: "smooth", block: "center" });
        }
      }, AUTO_ADVANCE_DELAY_MS);

      count.current += 1;
      const ask = shouldAskAboutAutoAdvance({
        askAboutAutoAdvance: preferences.askAboutAutoAdvance,
        storedMark: readMark(askedKey),
        askedThisVisit: askedThisVisit.current,
        count: count.current,
      });
      if (ask) {
        askedThisVisit.current = true;
        writeMark(askedKey);
        setPromptShown(true);
      }
    },
    [cancel, positionRef, setPosition],
  );

  const keepOn = useCallback(() => setPromptShown(false), []);
  const turnOff = useCallback(() => {
    cancel();
    void update({ autoAdvance: false });
    setPromptShown(false);
  }, [cancel, update]);
  const neverAsk = useCallback(() => {
    void update({ askAboutAutoAdvance: false });
    setPromptShown(false);
  }, [update]);

  return { onAnswered, promptShown, keepOn, turnOff, neverAsk };
}
