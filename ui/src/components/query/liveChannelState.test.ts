import { describe, expect, it } from "vitest";
import {
  connectionStateAfter,
  INITIAL_CONNECTION_STATE,
  isReconnection,
  type ChannelHappening,
  type ConnectionState,
} from "./liveChannelState";

const run = (happenings: ChannelHappening[], from: ConnectionState = INITIAL_CONNECTION_STATE) => {
  const seen: ConnectionState[] = [];
  let state = from;
  for (const happening of happenings) {
    state = connectionStateAfter(state, happening);
    seen.push(state);
  }
  return seen;
};

describe("connection state", () => {
  it("starts disconnected", () => expect(INITIAL_CONNECTION_STATE).toBe("disconnected"));

  it.each<[ChannelHappening, ConnectionState]>([
    ["connect", "connected"],
    ["disconnect", "disconnected"],
    ["connect_error", "error"],
    ["reconnect_attempt", "reconnecting"],
    ["reconnect", "connected"],
    ["reconnect_failed", "failed"],
  ])("%s gives %s from any state", (happening, expected) => {
    for (const from of ["connected", "disconnected", "error", "reconnecting", "failed"] as const) {
      expect(connectionStateAfter(from, happening)).toBe(expected);
    }
  });

  it("runs a network cut through disconnected, reconnecting/error to failed, in the order the socket reports it", () => {
    // The socket reports the failed attempt ("connect_error") before its manager gives up.
    const attempt: ChannelHappening[] = ["reconnect_attempt", "connect_error"];
    const seen = run(["connect", "disconnect", ...attempt, ...attempt, ...attempt, ...attempt, ...attempt, "reconnect_failed"]);
    expect(seen).toEqual([
      "connected",
      "disconnected",
      ...Array(5).fill(["reconnecting", "error"]).flat(),
      "failed",
    ]);
  });

  it.each<[ConnectionState, ConnectionState, boolean]>([
    ["disconnected", "connected", true],
    ["failed", "connected", true],
    ["error", "connected", true],
    ["connected", "connected", false],
    ["connected", "disconnected", false],
    ["reconnecting", "error", false],
  ])("%s → %s is a reconnection: %s", (previous, next, expected) => {
    expect(isReconnection(previous, next)).toBe(expected);
  });
});
