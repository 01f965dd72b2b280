import { act, render, renderHook } from "@testing-library/react";
import type { Socket } from "socket.io-client";
import { describe, expect, it } from "vitest";
import { trackConnectionState, useSocketConnectionState, useStudentExamSession, type SessionFeed } from "./liveChannel";
import { fakeLiveSocket, fakeStateSource } from "../../../tests/helpers/liveChannelFakes";
import type { ConnectionState } from "./liveChannelState";

describe("trackConnectionState", () => {
  it("follows the socket's and its manager's events, telling listeners each change with the one before", () => {
    const socket = fakeLiveSocket();
    const manager = fakeLiveSocket();
    const source = trackConnectionState(Object.assign(socket, { io: manager }) as unknown as Socket);
    const seen: [ConnectionState, ConnectionState][] = [];
    source.subscribe((state, previous) => seen.push([state, previous]));
    expect(source.get()).toBe("disconnected");
    socket.deliver("connect");
    socket.deliver("disconnect");
    manager.deliver("reconnect_attempt");
    socket.deliver("connect_error");
    manager.deliver("reconnect_failed");
    manager.deliver("reconnect_error"); // after giving up; must not hide "failed"
    manager.deliver("reconnect");
    expect(seen).toEqual([
      ["connected", "disconnected"],
      ["disconnected", "connected"],
      ["reconnecting", "disconnected"],
      ["error", "reconnecting"],
      ["failed", "error"],
      ["connected", "failed"],
    ]);
  });

  it("re-renders useSocketConnectionState's reader on every change", () => {
    const source = fakeStateSource();
    const { result } = renderHook(() => useSocketConnectionState(source));
    expect(result.current).toBe("disconnected");
    act(() => source.set("reconnecting"));
    expect(result.current).toBe("reconnecting");
  });
});

describe("useStudentExamSession", () => {
  function mount(sessionId: string | null, examTypeId: string | null, initial: ConnectionState = "disconnected") {
    const socket = fakeLiveSocket();
    const source = fakeStateSource(initial);
    const delivered: SessionFeed[] = [];
    const view = renderHook(
      ({ examTypeId }) => useStudentExamSession(sessionId, examTypeId, { socket, source, onFeed: (f) => delivered.push(f) }),
      { initialProps: { examTypeId } },
    );
    return { socket, source, delivered, ...view };
  }

  it("joins on every (re)connection and leaves with the joined id when the connection drops or the screen goes", () => {
    const { socket, source, unmount } = mount("s1", "type-1");
    expect(socket.sent).toEqual([]);
    act(() => source.set("connected"));
    act(() => source.set("disconnected"));
    act(() => source.set("reconnecting"));
    act(() => source.set("error"));
    act(() => source.set("connected"));
    unmount();
    expect(socket.sent).toEqual([
      ["joinExamRoom", { examTypeId: "type-1" }],
      ["leaveExamRoom", { examTypeId: "type-1" }],
      ["joinExamRoom", { examTypeId: "type-1" }],
      ["leaveExamRoom", { examTypeId: "type-1" }],
    ]);
    expect(socket.listenerCount("studentExamSession")).toBe(0);
  });

  it("moves to the new room when the exam type changes, and never joins without one", () => {
    const { socket, rerender } = mount("s1", "type-1", "connected");
    rerender({ examTypeId: "type-2" });
    rerender({ examTypeId: null });
    expect(socket.sent).toEqual([
      ["joinExamRoom", { examTypeId: "type-1" }],
      ["leaveExamRoom", { examTypeId: "type-1" }],
      ["joinExamRoom", { examTypeId: "type-2" }],
      ["leaveExamRoom", { examTypeId: "type-2" }],
    ]);
  });

  it("delivers each accepted row in turn, with prevStatus, and ignores rows of other sessions", () => {
    const { socket, delivered, result } = mount("s1", "type-1", "connected");
    act(() => {
      // Three messages before React renders again: the reader still hears of each one in order.
      socket.deliver("studentExamSession", { session: { id: "s1", status: "ACTIVE" } });
      socket.deliver("studentExamSession", { session: { id: "s2", status: "PAUSED" } });
      socket.deliver("studentExamSession", { session: { id: "s1", status: "PAUSED" }, stats: { paused: 1 } });
    });
    expect(delivered.map((f) => [f.session?.status, f.session?.prevStatus])).toEqual([
      ["ACTIVE", null],
      ["PAUSED", "ACTIVE"],
    ]);
    expect(result.current).toEqual({ session: { id: "s1", status: "PAUSED", prevStatus: "ACTIVE" }, stats: { paused: 1 } });
  });

  it("starts from an empty feed each time the screen is shown", () => {
    const socket = fakeLiveSocket();
    const source = fakeStateSource("connected");
    const Probe = ({ onFeed }: { onFeed: (f: SessionFeed) => void }) => {
      onFeed(useStudentExamSession("s1", "type-1", { socket, source }));
      return null;
    };
    let seen: SessionFeed | undefined;
    const first = render(<Probe onFeed={(f) => (seen = f)} />);
    act(() => socket.deliver("studentExamSession", { session: { id: "s1", status: "ACTIVE" } }));
    expect(seen?.session?.status).toBe("ACTIVE");
    first.unmount();
    render(<Probe onFeed={(f) => (seen = f)} />);
    expect(seen).toEqual({ session: null, stats: null });
  });
});
