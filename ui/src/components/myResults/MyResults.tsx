import { ScreenPlaceholder } from "../App/ScreenPlaceholder";

export default function MyResults() {
  return <ScreenPlaceholder title="My results" />;
}
