import type { Clock } from "../../clock.js";
import type { Stores } from "../../db/stores.js";
import { forbidden } from "../../errors.js";

/** How hard guessing is made; tests shrink the figures, operators may raise them. */
export interface ThrottleSettings {
  /** Failures of one key forgiven before any wait. */
  freeFailures: number;
  /** The wait after the first failure past the free ones, in ms; it doubles with every further failure. */
  baseDelayMs: number;
  /** The longest wait between two tries, in ms. */
  maxDelayMs: number;
  /** Failures of one key after which it is locked out for `lockoutMs`. */
  lockoutFailures: number;
  lockoutMs: number;
  /** A key with no failure for this long starts afresh. */
  forgetAfterMs: number;
  /** Keys remembered at most; beyond that the least recently failed are forgotten. */
  maxKeys: number;
}

export const DEFAULT_THROTTLE: ThrottleSettings = {
  freeFailures: 5,
  baseDelayMs: 1000,
  maxDelayMs: 60_000,
  lockoutFailures: 30,
  lockoutMs: 15 * 60_000,
  forgetAfterMs: 60 * 60_000,
  maxKeys: 50_000,
};

/**
 * Failed sign-ins and code redemptions, counted per key (an account, a code, a source address).
 * A try of a key that must still wait is refused before any password is checked, so waiting
 * cannot be skipped by sending faster; a success clears the account's key, never the source's.
 * The counts live in the database, so every process serving it counts the same failures.
 */
export class Throttle {
  constructor(
    private readonly stores: Stores,
    private readonly clock: Clock,
    readonly settings: ThrottleSettings = DEFAULT_THROTTLE,
  ) {}

  /** Refuses when any of `keys` must still wait; the message says for how long. */
  async check(keys: string[]): Promise<void> {
    const now = this.clock.now();
    let until = 0;
    for (const entry of await this.stores.auth.throttleEntries(keys)) until = Math.max(until, entry.not_before);
    if (until > now) {
      const secs = Math.ceil((until - now) / 1000);
      throw forbidden(
        secs > 120
          ? `Too many failed attempts. Please wait ${Math.ceil(secs / 60)} minutes and try again, or speak to your invigilator.`
          : `Too many failed attempts. Please wait ${secs} seconds and try again.`,
        { reason: "THROTTLED", retryAfterSecs: secs },
      );
    }
  }

  async fail(keys: string[]): Promise<void> {
    const now = this.clock.now();
    const s = this.settings;
    for (const key of keys) {
      // Counted in one statement, so failures on several processes at once are all counted.
      const failures = await this.stores.auth.countThrottleFailure(key, now, s.forgetAfterMs);
      const over = failures - s.freeFailures;
      if (failures >= s.lockoutFailures) await this.stores.auth.holdThrottleKey(key, now + s.lockoutMs);
      else if (over > 0) await this.stores.auth.holdThrottleKey(key, now + Math.min(s.maxDelayMs, s.baseDelayMs * 2 ** Math.min(over - 1, 30)));
    }
    await this.stores.auth.forgetThrottleKeys(now - s.forgetAfterMs, now, s.maxKeys);
  }

  async succeed(key: string): Promise<void> {
    await this.stores.auth.dropThrottleKey(key);
  }
}
