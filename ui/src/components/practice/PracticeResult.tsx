import { ScreenPlaceholder } from "../App/ScreenPlaceholder";

export default function PracticeResult() {
  return <ScreenPlaceholder title="Practice result" />;
}
