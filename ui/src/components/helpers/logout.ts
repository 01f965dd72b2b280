import type { NavigateFunction } from "react-router";
import { resetExam } from "../../store/ExamStore";
import { setNotification } from "../../store/NotificationStore";
import type { AppDispatch } from "../../store/Store";
import { logout } from "../../store/StudentStore";
import { getGraphQLClient, handleLogout, resetResponseCache, type GraphQLClient } from "../query/client";
import { newNotification } from "./notification";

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
