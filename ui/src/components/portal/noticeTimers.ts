import type { NotificationKind } from "../../store/NotificationStore";

/** How long a notice of each kind stays before it clears itself; kinds without an entry stay. */
export const NOTICE_DURATION_MS: Partial<Record<NotificationKind, number>> = {
  success: 5000,
  error: 10000,
  info: 6000,
};
