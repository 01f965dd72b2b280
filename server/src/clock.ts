/** The server's time source, in milliseconds since 1970. Tests replace it to step time. */
export interface Clock {
  now(): number;
}

export const systemClock: Clock = { now: () => Date.now() };

/** A clock that moves only when told to. */
export class ManualClock implements Clock {
  constructor(private ms: number = Date.UTC(2026, 11, 14, 9, 0, 0)) {}
  now(): number {
    return this.ms;
  }
  advance(seconds: number): void {
    this.ms += seconds * 1000;
  }
}

/** Where a shared clock reads the time all processes agree on. */
export interface TimeSource {
  /** The source's time, in milliseconds since 1970. */
  databaseTime(): Promise<number>;
}

/**
 * The database's clock, read through the local one: every process on one database counts exam
 * time (deadlines, hand-ins by the clock, the late hand-in window) by the same clock, however far
 * the machines' own clocks have drifted apart. The offset is measured at start and again every
 * minute; in between, time runs on the local clock, so reading it costs nothing.
 */
export class SharedClock implements Clock {
  private offset = 0;
  private timer: NodeJS.Timeout | undefined;

  private constructor(
    private readonly source: TimeSource,
    private readonly local: Clock,
  ) {}

  static async start(source: TimeSource, local: Clock = systemClock, remeasureMs = 60_000): Promise<SharedClock> {
    const clock = new SharedClock(source, local);
    await clock.measure();
    clock.timer = setInterval(() => {
      // The database may be away for a while; the last offset holds meanwhile.
      clock.measure().catch(() => {});
    }, remeasureMs);
    clock.timer.unref();
    return clock;
  }

  /** Reads the source's time, taken as the instant half-way through the round trip. */
  async measure(): Promise<void> {
    const before = this.local.now();
    const then = await this.source.databaseTime();
    const after = this.local.now();
    this.offset = then - (before + after) / 2;
  }

  now(): number {
    return Math.round(this.local.now() + this.offset);
  }

  stop(): void {
    clearInterval(this.timer);
  }
}
