// The exam screen's one sign-in prompt, shared by everything that talks to the server there.
//
//   const gate = createSignInGate();
//   if (isSignedOut(error) && (await gate.request())) retry();   // waits until the student signed in
//   gate.subscribe(listener); gate.isOpen()                        // the prompt follows these
//   gate.signedIn()                                                // the prompt got a new token
//   gate.abandon()                                                 // the screen is left
//
// A save, a violation report and a hand-in can all be refused at once when the sign-in ends; they
// wait on the same prompt, and each retries its own request once the student is back.
import type { OperationError } from "../../../helpers/graphqlErrors";

export interface SignInGate {
  /** Opens the prompt (once, however many ask) and resolves true after a new sign-in, false when abandoned. */
  request: () => Promise<boolean>;
  /** A new token is stored: every waiting request goes again. */
  signedIn: () => void;
  /** The screen is gone: waiting requests give up, and later ones are not held. */
  abandon: () => void;
  /** Lets requests wait again (the screen is shown). */
  reopen: () => void;
  isOpen: () => boolean;
  subscribe: (listener: () => void) => () => void;
}

/** True when the server refused the request because its sign-in is unknown, expired or revoked. */
export function isSignedOut(error: OperationError | null | undefined): boolean {
  return error?.code === "UNAUTHENTICATED";
}

/** A gate with no prompt open and no request waiting. */
export function createSignInGate(): SignInGate {
  let waiting: { promise: Promise<boolean>; resolve: (ok: boolean) => void } | null = null;
  let abandoned = false;
  const listeners = new Set<() => void>();
  const notify = () => listeners.forEach((listener) => listener());
  const settle = (ok: boolean) => {
    const current = waiting;
    waiting = null;
    current?.resolve(ok);
    notify();
  };

  return {
    request() {
      if (abandoned) return Promise.resolve(false);
      if (!waiting) {
        let resolve: (ok: boolean) => void = () => {};
        const promise = new Promise<boolean>((r) => (resolve = r));
        waiting = { promise, resolve };
        notify();
      }
      return waiting.promise;
    },
    signedIn: () => settle(true),
    abandon() {
      abandoned = true;
      settle(false);
    },
    reopen() {
      abandoned = false;
    },
    isOpen: () => waiting !== null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The page's gate: one exam screen at a time. */
export const examSignInGate: SignInGate = createSignInGate();
