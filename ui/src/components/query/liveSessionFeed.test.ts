import { describe, expect, it } from "vitest";
import { EMPTY_SESSION_FEED, parseSessionMessage, sessionFeedAfter, type SessionFeed } from "./liveSessionFeed";

const feedAfter = (payloads: unknown[], sessionId: string | null = "s1") =>
  payloads.reduce<SessionFeed>((feed, payload) => sessionFeedAfter(feed, parseSessionMessage(payload), sessionId), EMPTY_SESSION_FEED);

describe("parseSessionMessage", () => {
  it.each<[string, unknown, ReturnType<typeof parseSessionMessage>]>([
    ["not an object", "PAUSED", { session: null, stats: null }],
    ["null", null, { session: null, stats: null }],
    ["a list as session", { session: [1], stats: { active: 1 } }, { session: null, stats: { active: 1 } }],
    ["a text as stats", { session: { id: "s1" }, stats: "x" }, { session: { id: "s1" }, stats: null }],
    ["a numeric id", { session: { id: 7, status: "ACTIVE" } }, { session: { id: "7", status: "ACTIVE" }, stats: null }],
  ])("%s", (_name, payload, expected) => expect(parseSessionMessage(payload)).toEqual(expected));
});

describe("session feed", () => {
  it("adds the previous row's status as prevStatus, null for the first row, and passes other fields on", () => {
    const feed = feedAfter([
      { session: { id: "s1", status: "ACTIVE", violations: 2 } },
      { session: { id: "s1", status: "PAUSED", violations: 2 }, stats: { paused: 1 } },
    ]);
    expect(feed).toEqual({ session: { id: "s1", status: "PAUSED", violations: 2, prevStatus: "ACTIVE" }, stats: { paused: 1 } });
    expect(feedAfter([{ session: { id: "s1", status: "ACTIVE" } }]).session?.prevStatus).toBeNull();
  });

  it("ignores a row of another session: the feed is the same object", () => {
    const before = feedAfter([{ session: { id: "s1", status: "ACTIVE" }, stats: { active: 1 } }]);
    const after = sessionFeedAfter(before, parseSessionMessage({ session: { id: "s2", status: "PAUSED" }, stats: { paused: 1 } }), "s1");
    expect(after).toBe(before);
  });

  it("without a session id of its own accepts every row", () => {
    expect(feedAfter([{ session: { id: "s9", status: "ACTIVE" } }], null).session?.id).toBe("s9");
  });

  it("keeps the previous row for a message with stats only, and the previous stats for one with a row only", () => {
    const feed = feedAfter([
      { session: { id: "s1", status: "ACTIVE" }, stats: { active: 1 } },
      { stats: { active: 2 } },
      { session: { id: "s1", status: "PAUSED" } },
    ]);
    expect(feed).toEqual({ session: { id: "s1", status: "PAUSED", prevStatus: "ACTIVE" }, stats: { active: 2 } });
  });

  it("keeps everything for a malformed message", () => {
    const before = feedAfter([{ session: { id: "s1", status: "ACTIVE" }, stats: { active: 1 } }]);
    expect(sessionFeedAfter(before, parseSessionMessage({ nonsense: true }), "s1")).toBe(before);
  });
});
