import { useBackStepLock } from "../App/backStepLock";
import { ScreenPlaceholder } from "../App/ScreenPlaceholder";

export default function ResultScreen() {
  useBackStepLock();
  return <ScreenPlaceholder title="Result" />;
}
