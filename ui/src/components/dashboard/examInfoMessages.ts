/** Re-requests of the exam info after the first request, 10 s apart. */
export const EXAM_INFO_MAX_RETRIES = 4;
export const EXAM_INFO_RETRY_DELAY_MS = 10000;

export const EXAM_INFO_LOADED = "Exam info loaded successfully";
export const EXAM_INFO_RETRYING = "Trying to get exam info again, make sure your internet connection is stable.";
export const EXAM_INFO_NO_EXAM = "Couldn't find any exam for your school.";
export const EXAM_INFO_GIVING_UP =
  "An unexpected error keeps preventing your exam info from loading, try logging in again.";

/** The error notice after a failed request number `attempt` (0 = the first request). */
export function examInfoFailureText(attempt: number, message: string): string {
  if (attempt >= EXAM_INFO_MAX_RETRIES) return EXAM_INFO_GIVING_UP;
  return message ? `${message}. Retrying…` : "Could not get exam info. Retrying…";
}
