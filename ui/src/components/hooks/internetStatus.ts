// The counting rules of the connectivity monitor, apart from its timers and probes.

/** Polling period while the page is visible, in milliseconds. */
export const VISIBLE_POLL_MS = 10000;
/** Polling period while the page is hidden, in milliseconds. */
export const HIDDEN_POLL_MS = 30000;
/** A probe with no answer after this many milliseconds counts as failed. */
export const PROBE_TIMEOUT_MS = 4000;
/** Checks that must fail in a row before the answer turns offline. */
export const FAILURES_BEFORE_OFFLINE = 2;

/** The monitor's answer and the checks that have failed in a row since the last success. */
export interface InternetCheckState {
  online: boolean;
  failures: number;
}

/**
 * The state after one check round: a success resets the count and answers online at once; a
 * failure raises the count and answers offline only once `FAILURES_BEFORE_OFFLINE` are reached.
 */
export function internetStateAfterCheck(state: InternetCheckState, succeeded: boolean): InternetCheckState {
  if (succeeded) return { online: true, failures: 0 };
  const failures = state.failures + 1;
  return { online: failures >= FAILURES_BEFORE_OFFLINE ? false : state.online, failures };
}

/**
 * Whether a poll at period `periodMs` runs its check: always on the hidden-page period, else only
 * while the page is visible.
 */
export function pollRunsCheck(periodMs: number, pageVisible: boolean, hiddenPeriodMs: number = HIDDEN_POLL_MS): boolean {
  return pageVisible || periodMs >= hiddenPeriodMs;
}
