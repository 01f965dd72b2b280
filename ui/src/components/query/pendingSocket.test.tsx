import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useStudentExamSession, type LiveSocket } from "./liveChannel";
import { relayedConnectionState, type ConnectionState } from "./liveChannelState";
import { pendingSocket, type SocketSurface } from "./pendingSocket";
import { fakeLiveSocket, fakeStateSource } from "../../../tests/helpers/liveChannelFakes";

describe("pendingSocket", () => {
  it("hands what was asked before the real socket arrived over in order, listeners before messages", () => {
    const stand = pendingSocket();
    const real = fakeLiveSocket({ connected: true });
    const heard: unknown[] = [];
    const kept = (payload: unknown) => heard.push(["kept", payload]);
    const dropped = (payload: unknown) => heard.push(["dropped", payload]);
    stand.socket.emit("joinExamRoom", { examTypeId: "t1" });
    stand.socket.on("studentExamSession", kept);
    stand.socket.on("studentExamSession", dropped);
    stand.socket.off("studentExamSession", dropped);
    stand.socket.emit("leaveExamRoom", { examTypeId: "t1" });
    expect(stand.socket.connected).toBe(false);

    stand.attach(real as unknown as SocketSurface);
    expect(real.sent).toEqual([
      ["joinExamRoom", { examTypeId: "t1" }],
      ["leaveExamRoom", { examTypeId: "t1" }],
    ]);
    real.deliver("studentExamSession", 1);
    expect(heard).toEqual([["kept", 1]]);
    expect(stand.socket.connected).toBe(true);

    // From now on everything goes straight through, and nothing is handed over twice.
    stand.socket.emit("joinExamRoom", { examTypeId: "t2" });
    stand.socket.off("studentExamSession", kept);
    stand.attach(fakeLiveSocket() as unknown as SocketSurface);
    real.deliver("studentExamSession", 2);
    expect(real.sent).toHaveLength(3);
    expect(heard).toEqual([["kept", 1]]);
  });

  it("asks for the code again on a connect while waiting, and connects the real socket after", () => {
    const fetchAgain = vi.fn();
    const stand = pendingSocket(fetchAgain);
    stand.socket.connect();
    expect(fetchAgain).toHaveBeenCalledTimes(1);
    const real = fakeLiveSocket();
    stand.attach(real as unknown as SocketSurface);
    stand.socket.connect();
    expect(fetchAgain).toHaveBeenCalledTimes(1);
    expect(real.connects).toBe(1);
  });
});

describe("relayedConnectionState", () => {
  it("reports the initial state, then the followed source's state and every change with the one before", () => {
    const relay = relayedConnectionState();
    const seen: [ConnectionState, ConnectionState][] = [];
    relay.subscribe((state, previous) => seen.push([state, previous]));
    expect(relay.get()).toBe("disconnected");
    const source = fakeStateSource("reconnecting");
    relay.follow(source);
    source.set("connected");
    source.set("connected");
    expect(relay.get()).toBe("connected");
    expect(seen).toEqual([
      ["reconnecting", "disconnected"],
      ["connected", "reconnecting"],
    ]);
  });
});

describe("the exam screen's room, opened before the socket's code has arrived", () => {
  it("joins once the real socket is there and connected, and hears its messages", () => {
    const stand = pendingSocket();
    const relay = relayedConnectionState();
    const { result, unmount } = renderHook(() =>
      useStudentExamSession("s1", "type-1", { socket: stand.socket as unknown as LiveSocket, source: relay }),
    );
    const real = fakeLiveSocket();
    const realState = fakeStateSource();
    act(() => {
      relay.follow(realState);
      stand.attach(real as unknown as SocketSurface);
    });
    expect(real.sent).toEqual([]);
    act(() => realState.set("connected"));
    act(() => real.deliver("studentExamSession", { session: { id: "s1", status: "PAUSED" } }));
    expect(result.current.session?.status).toBe("PAUSED");
    unmount();
    expect(real.sent).toEqual([
      ["joinExamRoom", { examTypeId: "type-1" }],
      ["leaveExamRoom", { examTypeId: "type-1" }],
    ]);
    expect(real.listenerCount("studentExamSession")).toBe(0);
  });
});
