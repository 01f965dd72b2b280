import { useBackStepLock } from "../App/backStepLock";
import { ScreenPlaceholder } from "../App/ScreenPlaceholder";
import { NotificationLayer } from "../portal/NotificationLayer";

export default function DashboardScreen() {
  useBackStepLock();
  return (
    <>
      <NotificationLayer />
      <ScreenPlaceholder title="Dashboard" />
    </>
  );
}
