// The exam clock's arithmetic: one tick, when the count is pushed to the store, how a raise of the
// store's time reaches the count, and how the count is shown. All figures are whole seconds.

/** The store's time at or under which the clock takes its low-time look (ten minutes). */
export const LOW_TIME_SECS = 600;

/**
 * The live count after one second. `stopped` (a submission is on its way) holds it; a count at or
 * below 0 stays 0; a count of 1 or less becomes 0; otherwise it drops by 1. A paused clock does not
 * tick at all, so pausing is not an input here.
 */
export function clockAfterTick(count: number, stopped: boolean): number {
  if (stopped) return count;
  if (count <= 1) return 0;
  return count - 1;
}

/**
 * Whether a change of the live count from `previous` to `count` is pushed to the store: every new
 * multiple of ten, 0 included, so the store lags the clock by at most nine seconds and hears of
 * the end at once.
 */
export function clockPushesToStore(previous: number, count: number): boolean {
  return count !== previous && count % 10 === 0;
}

/**
 * Seconds to add to the live count when the store's time moves from `lastKnown` to `storeTime`:
 * the rise when it rose (an extension, written by someone else), else 0 (the clock's own lagging
 * pushes only ever lower it).
 */
export function clockRaise(lastKnown: number, storeTime: number): number {
  return storeTime > lastKnown ? storeTime - lastKnown : 0;
}

/** "h:m:ss": hours and minutes unpadded, seconds on two digits (3725 → "1:2:05", 59 → "0:0:59"). */
export function formatClock(totalSecs: number): string {
  const secs = Math.max(0, Math.floor(totalSecs));
  const hours = Math.floor(secs / 3600);
  const minutes = Math.floor((secs % 3600) / 60);
  const seconds = secs % 60;
  return `${hours}:${minutes}:${String(seconds).padStart(2, "0")}`;
}

/** The low-time look applies while the store's time is ten minutes or less (time / 60 ≤ 10). */
export function isLowTime(storeTime: number): boolean {
  return storeTime / 60 <= LOW_TIME_SECS / 60;
}

/** The low-time warning read out: the whole minutes left, counted up (599 seconds is 10 minutes). */
export function clockWarning(seconds: number): string {
  const minutes = Math.max(1, Math.ceil(seconds / 60));
  return `${minutes} ${minutes === 1 ? "minute" : "minutes"} left`;
}
