import { ScreenPlaceholder } from "../App/ScreenPlaceholder";

export default function PracticeSetup() {
  return <ScreenPlaceholder title="Practice setup" />;
}
