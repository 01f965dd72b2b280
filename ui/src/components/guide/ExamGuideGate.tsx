/** Shows the exam guide to students who have not seen it; the guide itself is not in this build. */
export function ExamGuideGate() {
  return null;
}
