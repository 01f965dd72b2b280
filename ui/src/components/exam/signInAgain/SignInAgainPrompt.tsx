import { useEffect, useRef, useState, useSyncExternalStore, type FormEvent } from "react";
import { selectStudent } from "../../../store/selectors";
import { useAppSelector } from "../../../store/Store";
import { useModalFocus } from "../../hooks/useModalFocus";
import type { GraphQLClient } from "../../query/client";
import "../../styles/exam/SignInAgain.css";
import { examSignInGate, type SignInGate } from "./signInGate";
import {
  signInAgain,
  signInAgainKind,
  signInAgainReady,
  type SignInAgainFields,
} from "./signInAgain";

/**
 * Shown over the exam while its sign-in has ended: the exam stays as it is behind it, and whatever
 * the server refused goes again once the student is signed in. Owns the gate for the screen's life.
 */
export function SignInAgainPrompt({ gate = examSignInGate, client }: { gate?: SignInGate; client?: GraphQLClient }) {
  const open = useSyncExternalStore(gate.subscribe, gate.isOpen);
  useEffect(() => {
    gate.reopen();
    return () => gate.abandon();
  }, [gate]);
  return open ? <SignInAgainCard gate={gate} client={client} /> : null;
}

function SignInAgainCard({ gate, client }: { gate: SignInGate; client?: GraphQLClient }) {
  const student = useAppSelector(selectStudent);
  const kind = signInAgainKind(student);
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [firstName, setFirstName] = useState(student.firstName ?? "");
  const [lastName, setLastName] = useState(student.lastName ?? "");
  const [sending, setSending] = useState(false);
  const [message, setMessage] = useState("");
  const card = useRef<HTMLFormElement>(null);
  const first = useRef<HTMLInputElement>(null);
  const keepFocus = useModalFocus(card, first);

  const fields: SignInAgainFields =
    kind === "student"
      ? { kind, studentId: student.studentId ?? "", password }
      : { kind, code, firstName, lastName };
  const ready = signInAgainReady(fields) && !sending;

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!ready) return;
    setSending(true);
    setMessage("");
    const outcome = await signInAgain(student.id, fields, client);
    setSending(false);
    if (outcome.ok) gate.signedIn();
    else setMessage(outcome.message);
  }

  return (
    <div className="signin-again-veil">
      <form
        className="signin-again-card"
        role="dialog"
        aria-modal="true"
        aria-labelledby="signin-again-title"
        ref={card}
        onKeyDown={keepFocus}
        onSubmit={(e) => void submit(e)}
        noValidate
      >
        <h2 id="signin-again-title">Sign in again</h2>
        <p>
          Your sign-in has ended. Your answers and your time are kept on this computer; sign in again to carry on where
          you left off.
        </p>
        {kind === "student" ? (
          <>
            <label>
              Student ID
              <input value={student.studentId ?? ""} readOnly aria-readonly="true" />
            </label>
            <label>
              Password
              <input
                ref={first}
                type="password"
                autoComplete="current-password"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            </label>
          </>
        ) : (
          <>
            <label>
              Exam Code
              <input ref={first} autoComplete="off" value={code} onChange={(e) => setCode(e.target.value)} />
            </label>
            <label>
              First Name
              <input autoComplete="given-name" value={firstName} onChange={(e) => setFirstName(e.target.value)} />
            </label>
            <label>
              Last Name
              <input autoComplete="family-name" value={lastName} onChange={(e) => setLastName(e.target.value)} />
            </label>
          </>
        )}
        {message ? (
          <p className="signin-again-error" role="alert">
            {message}
          </p>
        ) : null}
        <button type="submit" disabled={!ready}>
          {sending ? "Signing in…" : kind === "student" ? "Sign in" : "Resume exam"}
        </button>
      </form>
    </div>
  );
}
