import { ScreenPlaceholder } from "../App/ScreenPlaceholder";

export default function SettingsScreen() {
  return <ScreenPlaceholder title="Settings" />;
}
