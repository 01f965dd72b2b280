import { ScreenPlaceholder } from "../App/ScreenPlaceholder";

export default function PracticeEntry() {
  return <ScreenPlaceholder title="Practice" />;
}
