// The session feed: what the exam screen receives from the live channel's "studentExamSession"
// messages. Messages come from the network, so each is read through `parseSessionMessage` first.

/** A session row as the live-session service broadcasts it; fields beyond these pass through. */
export interface LiveSessionRow {
  id?: string;
  sessionId?: string;
  studentId?: string;
  status?: string;
  extraTimeSecs?: number | null;
  [field: string]: unknown;
}

/** A row as delivered to the screen: the previous row's `status`, or null when there was none. */
export interface FeedSessionRow extends LiveSessionRow {
  prevStatus: string | null;
}

export interface SessionFeed {
  session: FeedSessionRow | null;
  stats: Record<string, unknown> | null;
}

export const EMPTY_SESSION_FEED: SessionFeed = { session: null, stats: null };

export interface SessionMessage {
  session: LiveSessionRow | null;
  stats: Record<string, unknown> | null;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Reads a "studentExamSession" payload. A `session` or `stats` that is not an object counts as
 * absent; an `id` that is a number is read as its text (the server's ids are GraphQL `ID`s).
 */
export function parseSessionMessage(payload: unknown): SessionMessage {
  if (!isRecord(payload)) return { session: null, stats: null };
  let session: LiveSessionRow | null = null;
  if (isRecord(payload.session)) {
    const row = { ...payload.session } as LiveSessionRow;
    if (typeof row.id === "number") row.id = String(row.id);
    session = row;
  }
  return { session, stats: isRecord(payload.stats) ? payload.stats : null };
}

/**
 * The feed after `message`, for a screen whose session is `sessionId` (null: no filter). A row of
 * another session leaves the feed as it was (the same object is returned); a message without a row
 * keeps the previous row, one without stats keeps the previous stats.
 */
export function sessionFeedAfter(feed: SessionFeed, message: SessionMessage, sessionId: string | null | undefined): SessionFeed {
  const row = message.session;
  if (row && sessionId != null && row.id !== sessionId) return feed;
  const session = row ? { ...row, prevStatus: feed.session?.status ?? null } : feed.session;
  const stats = message.stats ?? feed.stats;
  if (session === feed.session && stats === feed.stats) return feed;
  return { session, stats };
}
