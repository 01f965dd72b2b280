import { memo, useMemo } from "react";
import { NameCase } from "../../../helpers/casing";
import { selectAnswerAt } from "../../../store/selectors";
import { useAppSelector, type RootState } from "../../../store/Store";
import type { Position, QuestionPaper } from "../../../records/examRecords";
import { isAnswered } from "./answers";
import { sectionLabel, palletSubjectHeading } from "./labels";
import { isForbidden, type NavigationRules } from "./navigation";

interface PalletProps {
  paper: QuestionPaper;
  position: Position;
  rules: NavigationRules;
  /** Ids of the questions the student reported in this sitting. */
  flagged: ReadonlySet<string>;
  onChoose: (destination: Position) => void;
}

/** The answer pallet: one numbered cell per question, grouped by subject paper and section. */
export function Pallet({ paper, position, rules, flagged, onChoose }: PalletProps) {
  return (
    <nav className="exam-pallet" aria-label="Questions">
      {paper.map((subject, s) => (
        <div key={subject.id} className="pallet-subject">
          <h3>{palletSubjectHeading(subject).toUpperCase()}</h3>
          {(subject.sections ?? []).map((section, c) => (
            <div key={section.id} className="pallet-section">
              <h4>{NameCase(sectionLabel(section, c)).toUpperCase()}</h4>
              <div className="pallet-grid">
                {(section.questions ?? []).map((question, q) => {
                  const destination = { subject: s, section: c, question: q };
                  return (
                    <PalletCell
                      key={question.id}
                      subject={s}
                      section={c}
                      question={q}
                      current={position.subject === s && position.section === c && position.question === q}
                      disabled={isForbidden(destination, position, rules)}
                      flagged={flagged.has(question.id)}
                      onChoose={onChoose}
                    />
                  );
                })}
              </div>
            </div>
          ))}
        </div>
      ))}
    </nav>
  );
}

interface CellProps {
  subject: number;
  section: number;
  question: number;
  current: boolean;
  disabled: boolean;
  flagged: boolean;
  onChoose: (destination: Position) => void;
}

/**
 * A selector for whether one answer counts, remembering the last answer it judged: on a keystroke
 * elsewhere every other cell compares one reference instead of reading its whole answer again.
 */
function answeredSelector(subject: number, section: number, question: number) {
  let lastAnswer: string | null | undefined = undefined;
  let lastResult = false;
  const at = { subject, section, question };
  return (state: RootState) => {
    const answer = selectAnswerAt(state, at);
    if (answer !== lastAnswer) {
      lastAnswer = answer;
      lastResult = isAnswered(answer);
    }
    return lastResult;
  };
}

/** One cell; it reads only whether its own answer counts, so a keystroke redraws one cell at most. */
const PalletCell = memo(function PalletCell({ subject, section, question, current, disabled, flagged, onChoose }: CellProps) {
  const selectAnswered = useMemo(() => answeredSelector(subject, section, question), [subject, section, question]);
  const answered = useAppSelector(selectAnswered);
  const className = ["pallet-cell", answered ? "answered" : "", current ? "current" : ""].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={className}
      disabled={disabled}
      aria-current={current ? "step" : undefined}
      aria-label={palletCellName(question, answered, flagged)}
      onClick={() => onChoose({ subject, section, question })}
    >
      {question + 1}
    </button>
  );
});

/** What a screen reader says for a cell: the question's number within its section, then its state. */
export function palletCellName(question: number, answered: boolean, flagged: boolean): string {
  return [`Question ${question + 1}`, answered ? "answered" : "not answered", ...(flagged ? ["flagged"] : [])].join(", ");
}
