import type { NavigateFunction } from "react-router";
import { resetExam } from "../../store/ExamStore";
import { setNotification } from "../../store/NotificationStore";
import type { AppDispatch } from "../../store/Store";
import { logout } from "../../store/StudentStore";
import { safeLocalStorage } from "../../helpers/SafeJSONParse";
import { countUnsavedAnswers } from "../../store/unsavedAnswers";
import { handleLogout, resetResponseCache, type GraphQLClient } from "../query/client";
import { newNotification } from "../../helpers/notification";

/**
 * Signs the student out: go to "/", forget the token and the cached answers, clear local storage
 * and the exam, empty the cache once more (waiting for it), then say so.
 */
export async function logoutSequence(
  navigate: NavigateFunction,
  dispatch: AppDispatch,
  client?: GraphQLClient,
): Promise<void> {
  navigate("/");
  void handleLogout(client);
  dispatch(logout());
  dispatch(resetExam());
  await resetResponseCache(client);
  dispatch(setNotification(newNotification("success", "Logged out successfully")));
}

/**
 * How many answers, over every session this computer holds, no save has carried to the server yet:
 * the answers a logout would lose, since it clears local storage. 0 when storage is unreadable.
 */
export function countAnswersLostByLogout(storage: Storage | undefined = safeLocalStorage()): number {
  return countUnsavedAnswers(storage);
}

/** The question a logout asks first when `count` answers would be lost. */
export function logoutLossWarning(count: number): string {
  return count === 1
    ? "1 answer has not reached the exam server yet. Logging out now will lose it."
    : `${count} answers have not reached the exam server yet. Logging out now will lose them.`;
}
