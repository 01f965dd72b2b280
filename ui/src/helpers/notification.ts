/** What a notice says about itself: still working, done, failed, or for information. */
export type NotificationKind = "loading" | "success" | "error" | "info";

/** The argument of `setNotification` for a notice of `kind` showing `message`. */
export function newNotification(kind: NotificationKind, message: string): { result: NotificationKind; message: string } {
  return { result: kind, message };
}
