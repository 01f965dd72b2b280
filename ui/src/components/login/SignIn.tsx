import { ScreenPlaceholder } from "../App/ScreenPlaceholder";
import { NotificationLayer } from "../portal/NotificationLayer";

export default function SignIn() {
  return (
    <>
      <NotificationLayer />
      <ScreenPlaceholder title="Sign in" />
    </>
  );
}
