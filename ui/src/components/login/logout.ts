import type { NavigateFunction } from "react-router";
import { resetExam } from "../../store/ExamStore";
import { setNotification } from "../../store/NotificationStore";
import type { AppDispatch } from "../../store/Store";
import { logout } from "../../store/StudentStore";
import { safeLocalStorage } from "../../helpers/SafeJSONParse";
import { readUnsavedAnswers, unsavedAnswersKey } from "../../store/unsavedAnswers";
import { getGraphQLClient, handleLogout, resetResponseCache, type GraphQLClient } from "../query/client";
import { newNotification } from "../helpers/notification";

/**
 * Signs the student out: go to "/", forget the token and the cached answers, clear local storage
 * and the exam, empty the cache once more (waiting for it), then say so.
 */
export async function logoutSequence(
  navigate: NavigateFunction,
  dispatch: AppDispatch,
  client: GraphQLClient = getGraphQLClient(),
): Promise<void> {
  navigate("/");
  void handleLogout(client);
  dispatch(logout());
  dispatch(resetExam());
  await resetResponseCache(client);
  dispatch(setNotification(newNotification("success", "Logged out successfully")));
}

const UNSAVED_PREFIX = unsavedAnswersKey("");

/**
 * How many answers, over every session this computer holds, no save has carried to the server yet:
 * the answers a logout would lose, since it clears local storage. 0 when storage is unreadable.
 */
export function countAnswersLostByLogout(storage: Storage | undefined = safeLocalStorage()): number {
  if (!storage) return 0;
  let count = 0;
  try {
    const sessions: string[] = [];
    for (let i = 0; i < storage.length; i += 1) {
      const key = storage.key(i);
      if (key?.startsWith(UNSAVED_PREFIX)) sessions.push(key.slice(UNSAVED_PREFIX.length));
    }
    for (const sessionId of sessions) count += Object.keys(readUnsavedAnswers(sessionId, storage)).length;
  } catch {
    return count;
  }
  return count;
}

/** The question a logout asks first when `count` answers would be lost. */
export function logoutLossWarning(count: number): string {
  return count === 1
    ? "1 answer has not reached the exam server yet. Logging out now will lose it."
    : `${count} answers have not reached the exam server yet. Logging out now will lose them.`;
}
