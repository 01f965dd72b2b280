// The two ways in from the sign-in screen:
//
//   const logIn = useStudentLogin();          logIn(studentId, password)
//   const { redeem, redeeming } = useExamCodeRedeem();   redeem({ code, firstName, lastName, isResuming })
//
// Each sends its operation, stores the token, reconnects the live channel with it and writes the
// student (and, for an exam code, the exam) into the store before moving on: a student to the
// dashboard, a walk-up candidate straight to the briefing. A refusal becomes the error notice.
import { useCallback, useState } from "react";
import { useNavigate } from "react-router";
import { setExam } from "../../store/ExamStore";
import { resetNotification, setNotification } from "../../store/NotificationStore";
import { STORAGE_KEYS, writeStoredText } from "../../store/persistence";
import { useAppDispatch } from "../../store/Store";
import { setStudent } from "../../store/StudentStore";
import { serverMessage } from "../../helpers/graphqlErrors";
import { newNotification } from "../../helpers/notification";
import { runMutation } from "../query/client";
import { renewLiveChannelSignIn } from "../query/liveChannel";
import { REDEEM_EXAM_CODE, STUDENT_LOGIN, type RedeemExamCodeData, type StudentLoginData } from "./operations";
import { CODE_FAILURE_FALLBACK, LOGIN_TRANSPORT_FAILURE } from "./signInRules";

export interface ExamCodeInput {
  code: string;
  firstName: string;
  lastName: string;
  isResuming: boolean;
}

/** Signs a student in with ID and password; on success goes to the dashboard. */
export function useStudentLogin(): (studentId: string, password: string) => Promise<void> {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  return useCallback(
    async (studentId: string, password: string) => {
      dispatch(setNotification(newNotification("loading", "Logging in...")));
      const { data, error } = await runMutation<StudentLoginData>(STUDENT_LOGIN, {
        variables: { studentId, password },
        errorPolicy: "all",
      });
      const payload = data?.studentLogin;
      if (error || !payload) {
        const message = error && error.graphQLErrors.length > 0 ? serverMessage(error) : "";
        dispatch(setNotification(newNotification("error", message || LOGIN_TRANSPORT_FAILURE)));
        return;
      }
      writeStoredText(STORAGE_KEYS.token, payload.token);
      renewLiveChannelSignIn();
      dispatch(setStudent(payload.student));
      dispatch(setNotification(newNotification("success", "Login successful")));
      navigate("/dashboard");
    },
    [dispatch, navigate],
  );
}

/**
 * Redeems an exam code (names trimmed); on success goes to the briefing of the exam it names.
 * `redeeming` is true while the code is being checked.
 */
export function useExamCodeRedeem(): { redeem: (input: ExamCodeInput) => Promise<void>; redeeming: boolean } {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const [redeeming, setRedeeming] = useState(false);
  const redeem = useCallback(
    async ({ code, firstName, lastName, isResuming }: ExamCodeInput) => {
      setRedeeming(true);
      const input = { code: code.trim(), firstName: firstName.trim(), lastName: lastName.trim(), isResuming };
      const { data, error } = await runMutation<RedeemExamCodeData>(REDEEM_EXAM_CODE, {
        variables: { input },
        errorPolicy: "all",
      });
      setRedeeming(false);
      const payload = data?.redeemExamCode;
      if (error || !payload) {
        const message = error ? (error.graphQLErrors.length > 0 ? serverMessage(error) : error.message) : "";
        dispatch(setNotification(newNotification("error", message || CODE_FAILURE_FALLBACK)));
        return;
      }
      writeStoredText(STORAGE_KEYS.token, payload.token);
      renewLiveChannelSignIn();
      dispatch(setStudent(payload.student));
      dispatch(setExam(payload.examMeta));
      dispatch(resetNotification());
      navigate("/briefing");
    },
    [dispatch, navigate],
  );
  return { redeem, redeeming };
}
