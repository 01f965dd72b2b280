import { lazy, Suspense, useEffect, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { setStudent } from "../../store/StudentStore";
import { selectStudent } from "../../store/selectors";
import { useAppDispatch, useAppSelector } from "../../store/Store";
import { decideExamGuide, dismissalRecords, isRunningExam } from "./examGuideDecision";
import { closeReopenedExamGuide, useReopenedExamGuide } from "./reopenExamGuide";
import { useGuideDismissal } from "./useGuideDismissal";

const PRACTICE_ROUTE = "/practice";

// The guide, with its sample controls and their formula typesetting, is fetched once a student is
// signed in: the sign-in screen, the first thing drawn at start-up, does not wait for it.
const loadExamGuide = () => import("./ExamGuide");
const ExamGuide = lazy(() => loadExamGuide().then((module) => ({ default: module.ExamGuide })));

/**
 * Lays the exam guide over whatever screen follows a sign-in or a start, when the student should
 * see it; decided once per signed-in student and not revisited while they stay signed in. Also draws
 * the guide asked for again from another screen, which closes without recording anything.
 */
export function ExamGuideGate() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const student = useAppSelector(selectStudent);
  const studentId = typeof student.id === "string" ? student.id : undefined;
  const reopened = useReopenedExamGuide();
  const recordDismissal = useGuideDismissal(studentId);

  // The decision belongs to one student: a new id (sign-in, sign-out, another student) decides again.
  const [decision, setDecision] = useState(() => ({ forId: studentId, shown: decideExamGuide(student, pathname) }));
  if (decision.forId !== studentId) setDecision({ forId: studentId, shown: decideExamGuide(student, pathname) });

  // A guide asked for again belongs to the student who asked: it does not outlive their sign-out.
  useEffect(() => () => closeReopenedExamGuide(), [studentId]);
  // Fetched ahead of need, though not while a paper is open: the exam screen's own code comes first.
  const onExam = isRunningExam(pathname);
  useEffect(() => {
    if (studentId && !onExam) void loadExamGuide();
  }, [studentId, onExam]);

  if (isRunningExam(pathname)) return null;

  if (decision.forId === studentId && decision.shown) {
    const dismiss = () => {
      setDecision({ forId: studentId, shown: false });
      if (!studentId || !dismissalRecords(student)) return;
      dispatch(setStudent({ ...student, hasSeenExamGuide: true }));
      recordDismissal(studentId);
    };
    return (
      <Suspense fallback={null}>
        <ExamGuide key="decided" onDismiss={dismiss} onTryPractice={() => void navigate(PRACTICE_ROUTE)} />
      </Suspense>
    );
  }

  if (reopened && studentId) {
    return (
      <Suspense fallback={null}>
        <ExamGuide key="reopened" onDismiss={closeReopenedExamGuide} onTryPractice={() => void navigate(PRACTICE_ROUTE)} />
      </Suspense>
    );
  }
  return null;
}
