import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import { setPaused } from "../../store/ExamStore";
import { setNotification } from "../../store/NotificationStore";
import { resetStatus, setStatus } from "../../store/PortalStore";
import { newNotification } from "../../helpers/notification";
import { Notification } from "./Notification";
import { PauseOverlay, PAUSE_EXIT_MS } from "./PauseOverlay";
import { StatusCard } from "./StatusCard";

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("notice timers", () => {
  it.each([
    ["success", 5000],
    ["error", 10000],
  ] as const)("a %s notice clears itself after %d ms", (kind, ms) => {
    const { store } = renderWithStore(<Notification />);
    act(() => void store.dispatch(setNotification(newNotification(kind, "Saved"))));
    act(() => void vi.advanceTimersByTime(ms - 1));
    expect(screen.getByText("Saved")).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByText("Saved")).toBeNull();
    expect(store.getState().notification.notify).toBe(false);
  });

  it("a loading notice stays", () => {
    const { store } = renderWithStore(<Notification />);
    act(() => void store.dispatch(setNotification(newNotification("loading", "Signing in"))));
    act(() => void vi.advanceTimersByTime(60000));
    expect(screen.getByText("Signing in")).toBeTruthy();
  });

  it("a second notice of the same kind does not restart the timer", () => {
    const { store } = renderWithStore(<Notification />);
    act(() => void store.dispatch(setNotification(newNotification("error", "first"))));
    act(() => void vi.advanceTimersByTime(8000));
    act(() => void store.dispatch(setNotification(newNotification("error", "second"))));
    expect(screen.getByText("second")).toBeTruthy();
    act(() => void vi.advanceTimersByTime(2000));
    expect(screen.queryByText("second")).toBeNull();
  });

  it("a change of kind starts the new kind's full time", () => {
    const { store } = renderWithStore(<Notification />);
    act(() => void store.dispatch(setNotification(newNotification("error", "failed"))));
    act(() => void vi.advanceTimersByTime(9000));
    act(() => void store.dispatch(setNotification(newNotification("success", "done"))));
    act(() => void vi.advanceTimersByTime(4999));
    expect(screen.getByText("done")).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByText("done")).toBeNull();
  });

  it("counts its time only while the page is seen, and starts it afresh when the page is back", () => {
    const visibility = vi.spyOn(document, "visibilityState", "get");
    const show = (state: DocumentVisibilityState) => {
      visibility.mockReturnValue(state);
      act(() => void document.dispatchEvent(new Event("visibilitychange")));
    };
    try {
      const { store } = renderWithStore(<Notification />);
      // Shown, then hidden with 9 s of its 10 s gone; raised again while hidden, the same kind.
      act(() => void store.dispatch(setNotification(newNotification("error", "First"))));
      act(() => void vi.advanceTimersByTime(9000));
      show("hidden");
      act(() => void store.dispatch(setNotification(newNotification("error", "Counted while away"))));
      act(() => void vi.advanceTimersByTime(60000));
      expect(screen.getByText("Counted while away")).toBeTruthy();
      show("visible");
      act(() => void vi.advanceTimersByTime(9999));
      expect(screen.getByText("Counted while away")).toBeTruthy();
      act(() => void vi.advanceTimersByTime(1));
      expect(screen.queryByText("Counted while away")).toBeNull();
    } finally {
      visibility.mockRestore();
    }
  });

  it("the close button clears the notice", () => {
    const { store } = renderWithStore(<Notification />);
    act(() => void store.dispatch(setNotification(newNotification("success", "Logged out successfully"))));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByText("Logged out successfully")).toBeNull();
  });
});

describe("status card", () => {
  const noop = () => {};

  it("shows the countdown when the message is empty", () => {
    const { store } = renderWithStore(<StatusCard onMain={noop} onCancel={noop} countdownSecs={7} />);
    act(() => void store.dispatch(setStatus({ message: "", type: "error" })));
    expect(screen.getByText("Could not submit response. Retrying in 7 secs")).toBeTruthy();
  });

  it("asks with Submit and Cancel, each running its action", () => {
    const onMain = vi.fn();
    const onCancel = vi.fn();
    const { store } = renderWithStore(<StatusCard onMain={onMain} onCancel={onCancel} countdownSecs={0} />);
    act(() => void store.dispatch(setStatus({ message: "YOU HAVE 3 UNANSWERED QUESTIONS. SUBMIT ANYWAY?", type: "warning" })));
    expect(screen.getByText("You have 3 unanswered questions. Submit anyway?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Submit" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect([onMain.mock.calls.length, onCancel.mock.calls.length]).toEqual([1, 1]);
  });

  it("offers Retry now for the first three cards, Retry from the fourth, and never Cancel", () => {
    const { store } = renderWithStore(<StatusCard onMain={noop} onCancel={noop} countdownSecs={10} />);
    const labels: string[] = [];
    for (let i = 0; i < 4; i++) {
      act(() => void store.dispatch(setStatus({ message: "", type: "error" })));
      labels.push(screen.getAllByRole("button").map((b) => b.textContent).join("|"));
    }
    expect(labels).toEqual(["Retry now", "Retry now", "Retry now", "Retry"]);
  });

  it("takes the focus from the page, keeps Tab on its buttons and gives the focus back when it goes", () => {
    const { store } = renderWithStore(
      <>
        <button type="button">Submit paper</button>
        <StatusCard onMain={noop} onCancel={noop} countdownSecs={0} />
      </>,
    );
    const opener = screen.getByRole("button", { name: "Submit paper" });
    opener.focus();
    act(() => void store.dispatch(setStatus({ message: "SUBMIT ANYWAY?", type: "warning" })));
    const [main, cancel] = [screen.getByRole("button", { name: "Submit" }), screen.getByRole("button", { name: "Cancel" })];
    expect(document.activeElement).toBe(main);
    fireEvent.keyDown(main, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: "Tab" });
    expect(document.activeElement).toBe(main);
    act(() => void store.dispatch(resetStatus()));
    expect(document.activeElement).toBe(opener);
  });
});

describe("pause overlay", () => {
  it("shows only on the exam screen", () => {
    const { store } = renderWithStore(<PauseOverlay />, { path: "/dashboard" });
    act(() => void store.dispatch(setPaused(true)));
    expect(screen.queryByText("Assessment Paused")).toBeNull();
  });

  it("leaves 400 ms after resume, and stays when paused again meanwhile", () => {
    const { store } = renderWithStore(<PauseOverlay />, { path: "/exam" });
    act(() => void store.dispatch(setPaused(true)));
    expect(screen.getByText("Assessment Paused")).toBeTruthy();

    act(() => void store.dispatch(setPaused(false)));
    act(() => void vi.advanceTimersByTime(PAUSE_EXIT_MS - 100));
    act(() => void store.dispatch(setPaused(true)));
    act(() => void vi.advanceTimersByTime(PAUSE_EXIT_MS));
    expect(screen.getByText("Assessment Paused")).toBeTruthy();
    expect(document.querySelector(".pause-leaving")).toBeNull();

    act(() => void store.dispatch(setPaused(false)));
    expect(document.querySelector(".pause-leaving")).not.toBeNull();
    act(() => void vi.advanceTimersByTime(PAUSE_EXIT_MS));
    expect(screen.queryByText("Assessment Paused")).toBeNull();
  });
});
