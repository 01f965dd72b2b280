import type { Clock } from "../../clock.js";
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

interface Entry {
  failures: number;
  /** No try before this instant. */
  notBefore: number;
  lastFailure: number;
}

/**
 * Failed sign-ins and code redemptions, counted per key (an account, a code, a source address).
 * A try of a key that must still wait is refused before any password is checked, so waiting
 * cannot be skipped by sending faster; a success clears the account's key, never the source's.
 */
export class Throttle {
  // A Map keeps insertion order: re-inserting on every failure keeps the least recent first.
  private readonly entries = new Map<string, Entry>();

  constructor(
    private readonly clock: Clock,
    readonly settings: ThrottleSettings = DEFAULT_THROTTLE,
  ) {}

  private live(key: string, now: number): Entry | undefined {
    const entry = this.entries.get(key);
    if (entry && now - entry.lastFailure > this.settings.forgetAfterMs && now >= entry.notBefore) {
      this.entries.delete(key);
      return undefined;
    }
    return entry;
  }

  /** Refuses when any of `keys` must still wait; the message says for how long. */
  check(keys: string[]): void {
    const now = this.clock.now();
    let until = 0;
    for (const key of keys) until = Math.max(until, this.live(key, now)?.notBefore ?? 0);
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

  fail(keys: string[]): void {
    const now = this.clock.now();
    const s = this.settings;
    for (const key of keys) {
      const entry = this.live(key, now) ?? { failures: 0, notBefore: 0, lastFailure: now };
      entry.failures += 1;
      entry.lastFailure = now;
      const over = entry.failures - s.freeFailures;
      if (entry.failures >= s.lockoutFailures) entry.notBefore = now + s.lockoutMs;
      else if (over > 0) entry.notBefore = now + Math.min(s.maxDelayMs, s.baseDelayMs * 2 ** Math.min(over - 1, 30));
      this.entries.delete(key);
      this.entries.set(key, entry);
    }
    while (this.entries.size > s.maxKeys) this.entries.delete(this.entries.keys().next().value as string);
  }

  succeed(key: string): void {
    this.entries.delete(key);
  }

  get size(): number {
    return this.entries.size;
  }
}
