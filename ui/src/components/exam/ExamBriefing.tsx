import { useBackStepLock } from "../App/backStepLock";
import { ScreenPlaceholder } from "../App/ScreenPlaceholder";
import { NotificationLayer } from "../portal/NotificationLayer";

export default function ExamBriefing() {
  useBackStepLock();
  return (
    <>
      <NotificationLayer />
      <ScreenPlaceholder title="Exam briefing" />
    </>
  );
}
