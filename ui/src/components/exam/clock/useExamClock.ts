// The exam clock's running count.
//
//   const { seconds, low } = useExamClock({ stopped: submitting });
//
// The count starts from the store's `time` when the screen is entered and from then on the clock
// owns it: it counts the seconds that pass by the wall clock unless the store says `paused`, pushes itself to the store
// (`setTimeLeft`) at every multiple of ten and at 0, and takes in any rise of the store's `time`
// made by someone else (an extension), so added seconds reach the count exactly.
import { useEffect, useRef, useState } from "react";
import { useStore } from "react-redux";
import { setTimeLeft } from "../../../store/ExamStore";
import { useAppSelector, type AppStore } from "../../../store/Store";
import { clockAfterTick, clockPushesToStore, clockRaise, isLowTime } from "./clockCount";

export const CLOCK_TICK_MS = 1000;

export interface ExamClock {
  /** The live count, in seconds. */
  seconds: number;
  /** The low-time look: the store's time is ten minutes or less. */
  low: boolean;
}

const storeSeconds = (time: number | null | undefined) => (typeof time === "number" && Number.isFinite(time) ? time : 0);

/** The running exam clock; `stopped` holds the count (a submission is on its way) without stopping the ticking. */
export function useExamClock({ stopped = false }: { stopped?: boolean } = {}): ExamClock {
  const store = useStore() as AppStore;
  const paused = useAppSelector((state) => state.exam.paused);
  const storeTime = useAppSelector((state) => storeSeconds(state.exam.time));
  const [seconds, setSeconds] = useState(() => storeSeconds(store.getState().exam.time));
  const countRef = useRef(seconds);
  const stoppedRef = useRef(stopped);
  useEffect(() => {
    stoppedRef.current = stopped;
  }, [stopped]);

  // Raises are taken from the store as each action lands, not after a render: a tick pushing its
  // lagging count in between must not hide an extension written just before it.
  useEffect(() => {
    let lastKnown = storeSeconds(store.getState().exam.time);
    return store.subscribe(() => {
      const time = storeSeconds(store.getState().exam.time);
      const added = clockRaise(lastKnown, time);
      lastKnown = time;
      if (added > 0) {
        countRef.current += added;
        setSeconds(countRef.current);
      }
    });
  }, [store]);

  useEffect(() => {
    if (paused) return;
    // Seconds are counted by the wall clock, not by the timer's calls: a hidden window or a busy
    // computer calls the timer late or seldom, and a clock counting its calls fell behind real
    // time while the server's deadline did not. A call up to 50 ms early still counts its second.
    let countedUpTo = Date.now();
    const timer = setInterval(() => {
      const due = Math.floor((Date.now() - countedUpTo + 50) / CLOCK_TICK_MS);
      if (due < 1) return;
      countedUpTo += due * CLOCK_TICK_MS;
      const previous = countRef.current;
      let next = previous;
      let push = false;
      for (let i = 0; i < due; i++) {
        const after = clockAfterTick(next, stoppedRef.current);
        if (after === next) break;
        push ||= clockPushesToStore(next, after);
        next = after;
      }
      if (next === previous) return;
      countRef.current = next;
      setSeconds(next);
      // A late call that passed a multiple of ten gives the store the count as it is now, so the
      // store still lags the clock by at most nine seconds.
      if (push) store.dispatch(setTimeLeft(next));
    }, CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, [paused, store]);

  return { seconds, low: isLowTime(storeTime) };
}
