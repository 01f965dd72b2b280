import type { NotificationKind } from "../../store/NotificationStore";

/** The argument of `setNotification` for a notice of `kind` showing `message`. */
export function newNotification(kind: NotificationKind, message: string): { result: NotificationKind; message: string } {
  return { result: kind, message };
}
