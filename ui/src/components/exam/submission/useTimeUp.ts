import { useEffect, useRef } from "react";
import { setNotification } from "../../../store/NotificationStore";
import { useAppDispatch, useAppSelector } from "../../../store/Store";
import { newNotification } from "../../../helpers/notification";

/**
 * Time-up: the first time the store's clock reaches 0 the answers are saved and, when the exam hands
 * in at time-up, handed in. The latch keeps it to one hand-in; it is released when time is added to
 * an exam that waits for the student. Returns whether the time-up dialog must cover the screen.
 */
export function useTimeUp(args: {
  onWay: boolean;
  autoSubmitAtEnd: boolean;
  save: () => void;
  submitExam: () => void;
}): { waitingForStudent: boolean } {
  const { onWay, autoSubmitAtEnd, save, submitExam } = args;
  const dispatch = useAppDispatch();
  const time = useAppSelector((state) => state.exam.time);
  const latch = useRef(false);

  useEffect(() => {
    if (onWay) return;
    if (time === 0 && !latch.current) {
      latch.current = true;
      save();
      if (autoSubmitAtEnd) {
        submitExam();
        dispatch(setNotification(newNotification("error", "Time's up!")));
      } else {
        dispatch(setNotification(newNotification("error", "Time's up. Your answers are saved. Press Submit to hand them in.")));
      }
    } else if (typeof time === "number" && time > 0 && !autoSubmitAtEnd) {
      latch.current = false;
    }
  }, [time, onWay, autoSubmitAtEnd, save, submitExam, dispatch]);

  return { waitingForStudent: time === 0 && !autoSubmitAtEnd };
}
