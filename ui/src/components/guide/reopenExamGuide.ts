import { useSyncExternalStore } from "react";

// The guide shown on request (the settings screen's "Watch") rather than by the gate's decision at
// sign-in. The gate, mounted once outside the routes, reads this and draws the same overlay; closing
// it that way changes no setting and records nothing on the server.

let reopened = false;
const listeners = new Set<() => void>();

function set(value: boolean): void {
  if (reopened === value) return;
  reopened = value;
  for (const listener of listeners) listener();
}

/** Asks for the exam guide to be shown again, from its first step, above the current screen. */
export function reopenExamGuide(): void {
  set(true);
}

/** Closes a guide opened by `reopenExamGuide`; the student's guide flag stays as it is. */
export function closeReopenedExamGuide(): void {
  set(false);
}

/** Whether a guide opened by `reopenExamGuide` is showing now. */
export function isExamGuideReopened(): boolean {
  return reopened;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** For the gate: re-renders when the guide is asked for again or closed. */
export function useReopenedExamGuide(): boolean {
  return useSyncExternalStore(subscribe, isExamGuideReopened, isExamGuideReopened);
}
