import { useBackStepLock } from "../App/backStepLock";
import { ScreenPlaceholder } from "../App/ScreenPlaceholder";
import { NotificationLayer } from "../portal/NotificationLayer";

export default function ExamScreen() {
  useBackStepLock();
  return (
    <>
      <NotificationLayer />
      <ScreenPlaceholder title="Exam" />
    </>
  );
}
