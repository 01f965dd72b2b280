import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { markUnsavedAnswersOwed } from "../../store/unsavedAnswers";
import { selectExamMeta, selectPaper, selectStudent } from "../../store/selectors";
import { useAppDispatch, useAppSelector } from "../../store/Store";
import { useBackStepLock } from "../hooks/useBackStepLock";
import { NameCase } from "../../helpers/casing";
import { NotificationLayer } from "../portal/NotificationLayer";
import { StatusCard } from "../portal/StatusCard";
import "../styles/exam/ExamScreen.css";
import { Calculator } from "../ui/calculator/Calculator";
import { Notes } from "../ui/notes/Notes";
import { RenderHTML } from "../ui/RenderHTML";
import { Time } from "./clock/Time";
import { useLiveOverrides } from "./live/useLiveOverrides";
import type { Position } from "../../records/examRecords";
import { effectiveSettings } from "../../records/settings";
import { electiveNotice, hasWrittenQuestion } from "./screen/answers";
import { prepareAnswerEditor } from "./screen/EssayAnswer";
import { sectionLabel, subjectTabLabel } from "./screen/labels";
import { findFirstAnswerablePosition, isForbidden, navigateQuestion, type NavigationRules } from "./screen/navigation";
import { Pallet } from "./screen/Pallet";
import { QuestionBlock } from "./screen/QuestionBlock";
import { useQuestionFlag } from "./screen/useQuestionFlag";
import { useArrowKeys } from "./screen/useArrowKeys";
import { AutoAdvancePrompt } from "./screen/AutoAdvancePrompt";
import { useAutoAdvance } from "./screen/useAutoAdvance";
import { useLinkLock } from "./security/linkLock";
import { useExamSecurity } from "./security/useExamSecurity";
import { SignInAgainPrompt } from "./signInAgain/SignInAgainPrompt";
import { AnswerFileOffer } from "./answerFile/AnswerFileOffer";
import { useAnswerFileOffer } from "./answerFile/useAnswerFileOffer";
import { useAutosave } from "./submission/useAutosave";
import { useSubmission } from "./submission/useSubmission";
import { useTimeUp } from "./submission/useTimeUp";
import { TimeUpDialog } from "./submission/TimeUpDialog";

const samePosition = (a: Position, b: Position) =>
  a.subject === b.subject && a.section === b.section && a.question === b.question;

/** Where the student sits the paper. */
export default function ExamScreen() {
  useBackStepLock();
  const dispatch = useAppDispatch();
  const meta = useAppSelector(selectExamMeta);
  const paper = useAppSelector(selectPaper);
  const student = useAppSelector(selectStudent);

  const effective = effectiveSettings(meta);
  const rules: NavigationRules = useMemo(
    () => ({ allowBack: effective.allowBackNavigation, oneAtATime: effective.showOneQuestionAtATime }),
    [effective.allowBackNavigation, effective.showOneQuestionAtATime],
  );
  const [position, setPosition] = useState<Position>(() => findFirstAnswerablePosition(paper));
  const positionRef = useRef(position);
  useEffect(() => {
    positionRef.current = position;
  }, [position]);

  // Without its responses (a full local storage could not keep them over a reload) the paper goes
  // back through the briefing, which fetches the server's copy of the answers.
  const responsesCount = useAppSelector((state) => state.exam.responses.length);
  const navigate = useNavigate();
  useEffect(() => {
    if (meta.sessionId && paper.length > 0 && responsesCount === 0) navigate("/briefing", { replace: true });
  }, [meta.sessionId, paper.length, responsesCount, navigate]);

  // A paper with written questions fetches the answer editor once the screen is up and the browser
  // is idle (after a second where the engine cannot tell), so the first written question usually
  // finds it ready without the fetch competing with the screen's own start.
  const needsEditor = hasWrittenQuestion(paper);
  useEffect(() => {
    if (!needsEditor) return;
    if (typeof window.requestIdleCallback === "function") {
      const idle = window.requestIdleCallback(prepareAnswerEditor);
      return () => window.cancelIdleCallback(idle);
    }
    const timer = window.setTimeout(prepareAnswerEditor, 1000);
    return () => window.clearTimeout(timer);
  }, [needsEditor]);

  // Answers a previous visit could not save are still owed to the server.
  useEffect(() => {
    if (meta.sessionId) dispatch(markUnsavedAnswersOwed(meta.sessionId));
  }, [meta.sessionId, dispatch]);

  const { save } = useAutosave(positionRef);
  const hand = useSubmission({ save });
  const answerFile = useAnswerFileOffer({ sessionId: meta.sessionId, handInFailedForGood: hand.failedForGood });
  const { waitingForStudent } = useTimeUp({
    onWay: hand.onWay,
    autoSubmitAtEnd: effective.autoSubmitOnTimeUp,
    save,
    submitExam: hand.submitExam,
  });
  const { submitExam } = hand;
  const forceSubmitByInvigilator = useCallback(() => {
    save();
    submitExam();
  }, [save, submitExam]);
  useLiveOverrides({
    sessionId: meta.sessionId,
    examTypeId: meta.examTypeId,
    submitting: hand.onWay,
    onForceSubmit: forceSubmitByInvigilator,
  });
  // The server has handed the paper in at the violation limit: the student's answers still go in
  // through the one submission point (the server takes them once more), which brings this
  // session's result. No save first: the server refuses saves to a handed-in paper.
  useExamSecurity({ settings: meta.settings?.security, sessionId: meta.sessionId, onAutoSubmitted: submitExam });
  useLinkLock();
  const area = useRef<HTMLDivElement>(null);

  // A comment typed for one question is never sent against another.
  const flagScope = rules.oneAtATime
    ? `${position.subject}-${position.section}-${position.question}`
    : `${position.subject}-${position.section}`;
  const { flag, flagged, toggleFlag, setComment, submitFlag } = useQuestionFlag(flagScope);

  const subject = paper[position.subject];
  const sectionList = subject?.sections ?? [];
  const currentQuestion = sectionList[position.section]?.questions?.[position.question];
  const currentSection = currentQuestion ? sectionList.find((c) => c.id === currentQuestion.section) : undefined;
  const shownSection = sectionList[position.section];
  const notice = electiveNotice(currentSection);

  const goTo = useCallback(
    (destination: Position) => {
      if (isForbidden(destination, position, rules)) return;
      setPosition(destination);
    },
    [position, rules],
  );

  const move = useCallback(
    (direction: "next" | "prev") => {
      const next = navigateQuestion(paper, position, direction, rules);
      if (next) setPosition(next);
    },
    [paper, position, rules],
  );
  useArrowKeys(rules.oneAtATime, move);

  const chooseFromPallet = useCallback(
    (destination: Position) => {
      if (isForbidden(destination, position, rules)) return;
      setPosition(destination);
      if (!rules.oneAtATime) {
        const id = paper[destination.subject]?.sections?.[destination.section]?.questions?.[destination.question]?.id;
        requestAnimationFrame(() =>
          document.getElementById(`exam-q-${id}`)?.scrollIntoView({ behavior: "smooth", block: "start" }),
        );
      }
    },
    [paper, position, rules],
  );

  const autoAdvance = useAutoAdvance({ paper, rules, positionRef, setPosition });
  const handOverAnswer = autoAdvance.onAnswered;
  const onAnswered = useCallback(
    (at: Position, byChoice: boolean, answeredBefore: boolean) => {
      // Typing calls this at every keystroke, and a keystroke does not redraw this screen: React
      // would keep each of those updates that changes nothing until the screen next renders.
      if (!samePosition(positionRef.current, at)) setPosition((current) => (samePosition(current, at) ? current : at));
      handOverAnswer(at, byChoice, answeredBefore);
    },
    [handOverAnswer],
  );

  // A new page starts at its top.
  useEffect(() => {
    area.current?.scrollTo?.({ top: 0 });
  }, [flagScope]);

  const blockProps = {
    flag,
    onToggleFlag: toggleFlag,
    onFlagComment: setComment,
    onSubmitFlag: () => void submitFlag(),
    onAnswered,
  };

  return (
    <div className="exam" data-screen="Exam">
      <NotificationLayer />
      <div
        className="exam-main"
        aria-busy={hand.onWay}
        inert={hand.onWay || waitingForStudent}
      >
        <header className="exam-header">
          {student.school?.branding?.logo && (
            <img src={student.school.branding.logo} alt="school logo" className="exam-logo" />
          )}
          <span className="exam-school">{NameCase(student.school?.name ?? "")}</span>
          <div className="exam-tools">
            <Calculator />
            <Notes />
          </div>
          <div className="exam-title">
            <span>{NameCase(meta.name ?? "")}</span>
            <span>{NameCase(meta.type ?? "")}</span>
          </div>
        </header>

        <div className="exam-tabs" role="tablist" aria-label="Subjects">
          {paper.map((s, i) => {
            const destination = { subject: i, section: 0, question: 0 };
            const current = i === position.subject;
            return (
              <button
                key={s.id}
                type="button"
                role="tab"
                aria-selected={current}
                className={current ? "exam-tab current" : "exam-tab"}
                disabled={!current && isForbidden(destination, position, rules)}
                onClick={() => goTo(destination)}
              >
                {subjectTabLabel(s)}
              </button>
            );
          })}
        </div>
        {subject?.instructions && <RenderHTML html={subject.instructions} className="exam-subject-instructions" />}
        <div className="exam-tabs exam-section-tabs" role="tablist" aria-label="Sections">
          {sectionList.map((c, i) => {
            const destination = { subject: position.subject, section: i, question: 0 };
            const current = i === position.section;
            return (
              <button
                key={c.id}
                type="button"
                role="tab"
                aria-selected={current}
                className={current ? "exam-tab current" : "exam-tab"}
                disabled={!current && isForbidden(destination, position, rules)}
                onClick={() => goTo(destination)}
              >
                {sectionLabel(c, i)}
              </button>
            );
          })}
        </div>

        <div className="exam-area" ref={area}>
          {currentSection?.instructions && <RenderHTML html={currentSection.instructions} className="exam-section-instructions" />}
          {currentSection?.passageImage ? (
            <img src={currentSection.passageImage} alt="Section passage" className="exam-passage-image" />
          ) : (
            currentSection?.passage && <RenderHTML html={currentSection.passage} className="exam-passage" />
          )}
          {notice && <p className="exam-elective">{notice}</p>}
          {rules.oneAtATime ? (
            currentQuestion && <QuestionBlock question={currentQuestion} at={position} {...blockProps} />
          ) : (
            <ol className="exam-section-page">
              {(shownSection?.questions ?? []).map((question, q) => {
                const at = { subject: position.subject, section: position.section, question: q };
                return (
                  <li
                    key={question.id}
                    id={`exam-q-${question.id}`}
                    className={q === position.question ? "current" : undefined}
                  >
                    <QuestionBlock question={question} at={at} {...blockProps} />
                  </li>
                );
              })}
            </ol>
          )}
        </div>

        <footer className="exam-nav">
          {rules.allowBack && (
            <button type="button" onClick={() => move("prev")}>
              {rules.oneAtATime ? "Previous" : "Previous section"}
            </button>
          )}
          <button type="button" className="exam-next" onClick={() => move("next")}>
            {rules.oneAtATime ? "Next" : "Next section"}
          </button>
        </footer>
      </div>

      <aside className="exam-side">
        <div className="exam-student">
          {student.image && <img src={student.image} alt="student pic" />}
          <span>{NameCase(`${student.firstName ?? ""} ${student.lastName ?? ""}`)}</span>
        </div>
        <Time stopped={hand.onWay} />
        <Pallet paper={paper} position={position} rules={rules} flagged={flagged} onChoose={chooseFromPallet} />
        <button type="button" className="exam-submit" disabled={hand.onWay} onClick={hand.submitHandler}>
          Submit
        </button>
      </aside>
      <StatusCard onMain={hand.forceSubmit} onCancel={hand.cancel} countdownSecs={hand.countdownSecs} />
      {autoAdvance.promptShown && !waitingForStudent && (
        <AutoAdvancePrompt onKeepOn={autoAdvance.keepOn} onTurnOff={autoAdvance.turnOff} onNeverAsk={autoAdvance.neverAsk} />
      )}
      {waitingForStudent && <TimeUpDialog submitting={hand.onWay} onSubmit={hand.forceSubmit} />}
      <AnswerFileOffer offer={answerFile} />
      <SignInAgainPrompt />
    </div>
  );
}
