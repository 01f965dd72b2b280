// The exam clock's running count.
//
//   const { seconds, low } = useExamClock({ stopped: submitting });
//
// The count starts from the store's `time` when the screen is entered and from then on the clock
// owns it: it ticks once a second unless the store says `paused`, pushes itself to the store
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
    const timer = setInterval(() => {
      const previous = countRef.current;
      const next = clockAfterTick(previous, stoppedRef.current);
      if (next === previous) return;
      countRef.current = next;
      setSeconds(next);
      if (clockPushesToStore(previous, next)) store.dispatch(setTimeLeft(next));
    }, CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, [paused, store]);

  return { seconds, low: isLowTime(storeTime) };
}
