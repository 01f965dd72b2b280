import { act, render, screen } from "@testing-library/react";
import { Provider } from "react-redux";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setExam, setPaused, setTimeLeft } from "../../../store/ExamStore";
import { createAppStore, type AppStore } from "../../../store/Store";
import { extendedMeta } from "../live/liveOverride";
import { Time } from "./Time";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

function mountClock(time: number, { stopped = false } = {}) {
  const store = createAppStore(localStorage);
  store.dispatch(setExam({ name: "first term", time, initialTime: time }));
  const view = render(
    <Provider store={store}>
      <Time stopped={stopped} />
    </Provider>,
  );
  return { store, ...view };
}

const shown = () => screen.getByTestId("exam-clock-value").textContent;
const tick = (secs: number) => act(() => void vi.advanceTimersByTime(secs * 1000));
const storeTime = (store: AppStore) => store.getState().exam.time;

describe("Time", () => {
  it("shows h:m:ss and counts down once a second", () => {
    mountClock(3725);
    expect(screen.getByText("Time left")).toBeTruthy();
    expect(shown()).toBe("1:2:05");
    tick(6);
    expect(shown()).toBe("1:1:59");
  });

  it("pushes to the store and local storage at each multiple of ten only", () => {
    const { store } = mountClock(25);
    tick(4);
    expect(storeTime(store)).toBe(25);
    tick(1);
    expect(storeTime(store)).toBe(20);
    expect(localStorage.getItem("time")).toBe("20");
    tick(9);
    expect(storeTime(store)).toBe(20);
    tick(1);
    expect(storeTime(store)).toBe(10);
  });

  it("counts the seconds that passed when its timer is called late, as in a hidden window", () => {
    const { store } = mountClock(125);
    tick(3);
    expect(shown()).toBe("0:2:02");
    // Twelve seconds pass, but the timer is called once at their end.
    act(() => {
      vi.setSystemTime(Date.now() + 11_000);
      vi.advanceTimersByTime(1000);
    });
    expect(shown()).toBe("0:1:50");
    expect(storeTime(store)).toBe(110);
    act(() => {
      vi.setSystemTime(Date.now() + 7_000);
      vi.advanceTimersByTime(1000);
    });
    expect(shown()).toBe("0:1:42");
    expect(storeTime(store)).toBe(110);
    tick(2);
    expect(storeTime(store)).toBe(100);
  });

  it("reaches 0, pushes it at once and stays there", () => {
    const { store } = mountClock(3);
    tick(3);
    expect(shown()).toBe("0:0:00");
    expect(storeTime(store)).toBe(0);
    tick(5);
    expect(shown()).toBe("0:0:00");
  });

  it("holds while paused and ticks again after the pause", () => {
    const { store } = mountClock(100);
    tick(2);
    act(() => void store.dispatch(setPaused(true)));
    tick(30);
    expect(shown()).toBe("0:1:38");
    act(() => void store.dispatch(setPaused(false)));
    tick(3);
    expect(shown()).toBe("0:1:35");
  });

  it("holds while stopped (a submission on its way)", () => {
    mountClock(100, { stopped: true });
    tick(5);
    expect(shown()).toBe("0:1:40");
  });

  it("gains exactly the extension although the store's value lagged the clock", () => {
    const { store } = mountClock(600);
    tick(7); // clock 593, store still 600
    act(() => {
      const { exam, time } = store.getState().exam;
      store.dispatch(setExam(extendedMeta(exam, time ?? 0, 120)));
    });
    expect(shown()).toBe("0:11:53"); // 593 + 120
    expect(store.getState().exam.exam).toMatchObject({ time: 720, initialTime: 720 });
    tick(3);
    expect(storeTime(store)).toBe(710);
  });

  it("its own pushes never count as a raise", () => {
    const { store } = mountClock(21);
    tick(11); // pushes 20 then 10
    expect(shown()).toBe("0:0:10");
    act(() => void store.dispatch(setTimeLeft(10)));
    expect(shown()).toBe("0:0:10");
  });

  it("after running out, added time counts down again", () => {
    const { store } = mountClock(1);
    tick(2);
    act(() => {
      const { exam } = store.getState().exam;
      store.dispatch(setExam(extendedMeta(exam, 0, 120)));
    });
    expect(shown()).toBe("0:2:00");
    tick(1);
    expect(shown()).toBe("0:1:59");
  });

  it("turns to the low-time look when the store's time is 600 or less", () => {
    const { container } = mountClock(610);
    const clock = container.querySelector(".exam-clock")!;
    expect(clock.classList.contains("exam-clock-low")).toBe(false);
    tick(9); // clock 601, store still 610
    expect(clock.classList.contains("exam-clock-low")).toBe(false);
    tick(1); // 600 pushed
    expect(clock.classList.contains("exam-clock-low")).toBe(true);
  });

  it("says the last ten minutes once, not each second, and again only after an extension lifted it", () => {
    const { store } = mountClock(610);
    const said = () => screen.getByRole("status").textContent;
    tick(9);
    expect(said()).toBe("");
    tick(1); // 600 pushed
    expect(said()).toBe("10 minutes left");
    const region = screen.getByRole("status");
    tick(45);
    expect([said(), screen.getByRole("status")]).toEqual(["10 minutes left", region]);
    act(() => {
      const { exam, time } = store.getState().exam;
      store.dispatch(setExam(extendedMeta(exam, time ?? 0, 120)));
    });
    expect(said()).toBe("");
    tick(75); // 555 + 120 = 675 left, down to 600
    expect(said()).toBe("10 minutes left");
  });

  it("stops its timer when it goes", () => {
    const { store, unmount } = mountClock(25);
    unmount();
    tick(20);
    expect(storeTime(store)).toBe(25);
  });
});
