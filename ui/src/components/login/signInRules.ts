/** The sign-in button goes inert as soon as a touched field is empty. */
export function isLoginInert(fields: { value: string; touched: boolean }[]): boolean {
  return fields.some((f) => f.touched && f.value === "");
}

/** A sign-in is sent only with a student ID of 2 characters or more and a password of 3 or more. */
export function canSendLogin(studentId: string, password: string): boolean {
  return studentId.length >= 2 && password.length >= 3;
}

/** The code form is valid with a code of 4 characters or more and names of 2 or more, trimmed. */
export function isCodeFormValid(code: string, firstName: string, lastName: string): boolean {
  return code.trim().length >= 4 && firstName.trim().length >= 2 && lastName.trim().length >= 2;
}

export function codeButtonLabel(redeeming: boolean, isResuming: boolean): string {
  if (redeeming) return "Checking code…";
  return isResuming ? "Resume Exam" : "Continue";
}

export function codeNote(isResuming: boolean): string {
  return isResuming
    ? "Note: Enter the same exam code and full name you used the first time to resume your exam exactly where you left off."
    : "Note: Enter the exam code your school gave you along with your full name to go straight to the exam briefing.";
}

export const LOGIN_TRANSPORT_FAILURE = "Could not log in. Check your internet connection and try again";
export const CODE_FAILURE_FALLBACK = "Invalid exam code";
