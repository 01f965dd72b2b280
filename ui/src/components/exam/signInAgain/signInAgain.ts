// Renewing the sign-in from inside an exam: the same operations as the sign-in screen, but the
// exam in hand, its answers and its clock are left exactly as they are; only the token changes.
import { STORAGE_KEYS, writeStoredText } from "../../../store/persistence";
import { serverMessage } from "../../../helpers/graphqlErrors";
import { runMutation, type GraphQLClient } from "../../query/client";
import { renewLiveChannelSignIn } from "../../query/liveChannel";
import { REDEEM_EXAM_CODE_AGAIN, STUDENT_LOGIN_AGAIN, type SignInAgainData } from "./operations";
import type { StudentRecord } from "../../../records/examRecords";

/** The signed-in student as the store holds it (either shape of the sign-in's answer). */
export type StudentOnPrompt = Pick<StudentRecord, "id" | "studentId" | "firstName" | "lastName" | "isExternalCandidate">;

export type SignInAgainFields =
  | { kind: "student"; studentId: string; password: string }
  | { kind: "code"; code: string; firstName: string; lastName: string };

export type SignInAgainOutcome = { ok: true } | { ok: false; message: string };

export const SIGN_IN_AGAIN_TRANSPORT_FAILURE = "Could not sign in. Check your internet connection and try again";
export const SIGN_IN_AGAIN_OTHER_STUDENT = "These details belong to someone else. Please sign in as yourself.";

/** Which form renews this student's sign-in: a walk-up candidate resumes with the exam code. */
export function signInAgainKind(student: StudentOnPrompt): "student" | "code" {
  return student.isExternalCandidate === true || !student.studentId ? "code" : "student";
}

/** Whether the form may be sent: every field filled in (the student ID is fixed, never empty here). */
export function signInAgainReady(fields: SignInAgainFields): boolean {
  return fields.kind === "student"
    ? fields.studentId.trim() !== "" && fields.password !== ""
    : [fields.code, fields.firstName, fields.lastName].every((v) => v.trim() !== "");
}

/**
 * Signs the student in again and stores the new token, only when the sign-in names the same
 * student (`studentRecordId`, the record's `id`): someone else's token must never carry this exam's
 * answers. The live channel is reconnected with the new token.
 */
export async function signInAgain(
  studentRecordId: string | undefined,
  fields: SignInAgainFields,
  client?: GraphQLClient,
): Promise<SignInAgainOutcome> {
  const { data, error } =
    fields.kind === "student"
      ? await runMutation<SignInAgainData>(
          STUDENT_LOGIN_AGAIN,
          { variables: { studentId: fields.studentId, password: fields.password } },
          client,
        )
      : await runMutation<SignInAgainData>(
          REDEEM_EXAM_CODE_AGAIN,
          {
            variables: {
              input: {
                code: fields.code.trim(),
                firstName: fields.firstName.trim(),
                lastName: fields.lastName.trim(),
                isResuming: true,
              },
            },
          },
          client,
        );
  const payload = data?.studentLogin ?? data?.redeemExamCode;
  if (error || !payload?.token) {
    const message = error && error.graphQLErrors.length > 0 ? serverMessage(error) : "";
    return { ok: false, message: message || SIGN_IN_AGAIN_TRANSPORT_FAILURE };
  }
  if (!studentRecordId || payload.student?.id !== studentRecordId) return { ok: false, message: SIGN_IN_AGAIN_OTHER_STUDENT };
  writeStoredText(STORAGE_KEYS.token, payload.token);
  renewLiveChannelSignIn();
  return { ok: true };
}
