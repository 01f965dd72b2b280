import { act, render, screen, waitFor } from "@testing-library/react";
import { Provider } from "react-redux";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setExam } from "../../../store/ExamStore";
import { createAppStore, type AppStore } from "../../../store/Store";
import { setStudent } from "../../../store/StudentStore";
import { createGraphQLClient } from "../../query/graphqlClient";
import { fakeLiveSocket, fakeStateSource } from "../../../../tests/helpers/liveChannelFakes";
import type { ConnectionState } from "../../query/liveChannelState";
import { Time } from "../clock/Time";
import { useLiveOverrides } from "./useLiveOverrides";

afterEach(() => vi.useRealTimers());

/** A GraphQL endpoint answering every request with `answer`; the request bodies are kept. */
function fakeServer(answer: () => unknown) {
  const bodies: { query: string; variables: Record<string, unknown> }[] = [];
  const fetchImpl = vi.fn(async (_url: RequestInfo | URL, init?: RequestInit) => {
    bodies.push(JSON.parse(String(init?.body)));
    return new Response(JSON.stringify(answer()), { headers: { "content-type": "application/json" } });
  }) as unknown as typeof fetch;
  return { bodies, client: createGraphQLClient("http://exam.test/graphql", fetchImpl) };
}

function mount({ state = "connected" as ConnectionState, answer = (): unknown => ({ data: { existingSession: null } }) } = {}) {
  localStorage.clear();
  const store = createAppStore(localStorage);
  store.dispatch(setStudent({ id: "st1" }));
  store.dispatch(setExam({ name: "first term", examTypeId: "type-1", sessionId: "s1", time: 900, initialTime: 1800 }));
  const socket = fakeLiveSocket();
  const source = fakeStateSource(state);
  const server = fakeServer(answer);
  const onForceSubmit = vi.fn();
  function Screen({ submitting }: { submitting: boolean }) {
    useLiveOverrides({ sessionId: "s1", examTypeId: "type-1", submitting, onForceSubmit, socket, source, client: server.client });
    return <Time stopped={submitting} />;
  }
  const view = render(
    <Provider store={store}>
      <Screen submitting={false} />
    </Provider>,
  );
  const setSubmitting = (submitting: boolean) =>
    view.rerender(
      <Provider store={store}>
        <Screen submitting={submitting} />
      </Provider>,
    );
  const send = (session: Record<string, unknown>) =>
    socket.deliver("studentExamSession", { session: { id: "s1", sessionId: "s1", studentId: "st1", ...session } });
  return { store, socket, source, server, onForceSubmit, send, setSubmitting, ...view };
}

const notice = (store: AppStore) => store.getState().notification.message;
const shown = () => screen.getByTestId("exam-clock-value").textContent;

describe("useLiveOverrides over the channel", () => {
  it("applies pause, resume, extension and force-submit in order", () => {
    vi.useFakeTimers();
    const { store, socket, send, onForceSubmit } = mount();
    expect(socket.sent).toEqual([["joinExamRoom", { examTypeId: "type-1" }]]);

    act(() => send({ status: "PAUSED", extraTimeSecs: 0 }));
    expect(store.getState().exam.paused).toBe(true);
    act(() => void vi.advanceTimersByTime(5000));
    expect(shown()).toBe("0:15:00"); // held

    act(() => send({ status: "ACTIVE", extraTimeSecs: 0 }));
    expect(store.getState().exam.paused).toBe(false);
    expect(notice(store)).toBe("Your exam has been resumed.");
    act(() => void vi.advanceTimersByTime(3000));
    expect(shown()).toBe("0:14:57");

    act(() => send({ status: "ACTIVE", extraTimeSecs: 120 }));
    expect(store.getState().exam.exam).toMatchObject({ time: 1020, initialTime: 1920 });
    expect(localStorage.getItem("time")).toBe("1020");
    expect(shown()).toBe("0:16:57"); // exactly 120 more, though the store lagged by 3 s
    expect(notice(store)).toBe("The invigilator has extended your exam time.");

    act(() => send({ status: "PAUSED", extraTimeSecs: 120 }));
    act(() => {
      // The same snapshot twice, before the screen has drawn its submission as on its way.
      send({ status: "SUBMITTED", extraTimeSecs: 120 });
      send({ status: "SUBMITTED", extraTimeSecs: 120, updatedAt: "later" });
    });
    expect(onForceSubmit).toHaveBeenCalledTimes(1);
    expect(onForceSubmit).toHaveBeenCalledWith("SUBMITTED");
    expect(notice(store)).toBe("Your exam has been submitted by the invigilator.");
    expect(store.getState().exam.paused).toBe(false);
  });

  it("ignores rows of another session or another student", () => {
    const { store, socket } = mount();
    act(() => {
      socket.deliver("studentExamSession", { session: { id: "s2", sessionId: "s2", studentId: "st2", status: "PAUSED" } });
      socket.deliver("studentExamSession", { session: { id: "s1", sessionId: "s1", studentId: "st2", status: "PAUSED" } });
    });
    expect(store.getState().exam.paused).toBe(false);
  });

  it("hands in a flagged session once, with the flagged notice", () => {
    const { store, send, onForceSubmit } = mount();
    act(() => send({ status: "FLAGGED" }));
    act(() => send({ status: "FLAGGED" }));
    expect(onForceSubmit).toHaveBeenCalledTimes(1);
    expect(notice(store)).toBe("Your exam has been flagged by the invigilator.");
  });

  it("does not hand in again when the server's copy of the session arrives after the hand-in came back", () => {
    const { store, send, setSubmitting, onForceSubmit } = mount();
    act(() => send({ status: "SUBMITTED", extraTimeSecs: 0 }));
    act(() => setSubmitting(true));
    act(() => setSubmitting(false)); // the hand-in has come back; the screen is about to leave
    act(() => send({ status: "SUBMITTED", extraTimeSecs: 0, updatedAt: "after the hand-in" }));
    expect(onForceSubmit).toHaveBeenCalledTimes(1);
    expect(notice(store)).toBe("Your exam has been submitted by the invigilator.");
  });
});

describe("resync on reconnect", () => {
  const paused = () => ({ data: { existingSession: { sessionId: "s1", status: "PAUSED", timeAllowedSecs: 1800, extraTimeSecs: 0, timeUsedSecs: 60 } } });

  it("entering with the channel down: its first connection sends one resync, from the network, and applies it", async () => {
    const { store, server, source } = mount({ state: "reconnecting", answer: paused });
    act(() => source.set("error"));
    act(() => source.set("connected"));
    await waitFor(() => expect(store.getState().exam.paused).toBe(true));
    expect(server.bodies).toHaveLength(1);
    expect(server.bodies[0].query).toContain("existingSession");
    expect(server.bodies[0].variables).toEqual({ examType: "type-1", student: "st1" });
    // A second return sends again: the cache is never asked.
    act(() => source.set("disconnected"));
    act(() => source.set("connected"));
    await waitFor(() => expect(server.bodies).toHaveLength(2));
  });

  it("entering with the channel already connected sends nothing", async () => {
    const { server, source } = mount({ state: "connected", answer: paused });
    act(() => source.set("connected"));
    await new Promise((r) => setTimeout(r, 20));
    expect(server.bodies).toHaveLength(0);
  });

  it("a failed resync is only logged", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const { store, source } = mount({ state: "failed", answer: () => ({ errors: [{ message: "down", extensions: { code: "INTERNAL" } }] }) });
    act(() => source.set("connected"));
    await waitFor(() => expect(logged).toHaveBeenCalled());
    expect(store.getState().exam.paused).toBe(false);
    expect(store.getState().notification.notify).toBe(false);
  });
});
