import { useState, type FormEvent } from "react";
import { NotificationLayer } from "../portal/NotificationLayer";
import "../styles/login/SignIn.css";
import { Button } from "../ui/Button";
import { KeyIcon, LockIcon, PersonIcon, StudentCapIcon } from "../ui/icons";
import { TextField } from "../ui/TextField";
import { canSendLogin, codeButtonLabel, codeNote, isCodeFormValid, isLoginInert } from "./signInRules";
import { useExamCodeRedeem, useStudentLogin } from "./useSignIn";

type Mode = "student" | "code";

/** The public entry: a student signs in, or a walk-up candidate redeems an exam code. */
export default function SignIn() {
  const [mode, setMode] = useState<Mode>("student");
  // Both forms keep their values while the student switches between them.
  const studentFields: StudentFields = { studentId: useFormField(), password: useFormField() };
  const codeFields: CodeFields = {
    code: useFormField(),
    firstName: useFormField(),
    lastName: useFormField(),
    resuming: useState(false),
  };
  return (
    <div className="signin" data-screen="Sign in">
      <NotificationLayer />
      <section className="signin-brand">
        <img src="/logo.png" alt="app logo" className="signin-logo" />
        <h1>
          TervanMirel<span className="signin-version">v0.1.0</span>
        </h1>
        <p className="signin-tagline">Drive excellence with the smartest tools at your fingertips.</p>
      </section>
      <section className="signin-side">
        <div className="signin-layer">
          {mode === "student" ? (
            <StudentForm fields={studentFields} onSwitch={() => setMode("code")} />
          ) : (
            <CodeForm fields={codeFields} onSwitch={() => setMode("student")} />
          )}
        </div>
      </section>
    </div>
  );
}

function useFormField() {
  const [value, setValue] = useState("");
  const [touched, setTouched] = useState(false);
  return { value, setValue, touched, setTouched };
}

type FormField = ReturnType<typeof useFormField>;
interface StudentFields {
  studentId: FormField;
  password: FormField;
}
interface CodeFields {
  code: FormField;
  firstName: FormField;
  lastName: FormField;
  resuming: [boolean, (resuming: boolean) => void];
}

function StudentForm({ fields, onSwitch }: { fields: StudentFields; onSwitch: () => void }) {
  const logIn = useStudentLogin();
  const { studentId, password } = fields;
  const inert = isLoginInert([studentId, password]);

  function submit(event: FormEvent) {
    event.preventDefault();
    studentId.setTouched(true);
    password.setTouched(true);
    if (!canSendLogin(studentId.value, password.value)) return;
    void logIn(studentId.value, password.value);
  }

  return (
    <form className="signin-form" onSubmit={inert ? (e) => e.preventDefault() : submit} noValidate>
      <h2>Login</h2>
      <TextField
        id="studentId"
        value={studentId.value}
        setValue={studentId.setValue}
        IsTouched={studentId.touched}
        setIsTouched={studentId.setTouched}
        placeholderIfValid="Student Id"
        placeholderIfInvalid="Please enter a valid id"
        icon={<StudentCapIcon size="1.4rem" />}
        autoComplete="username"
      />
      <TextField
        id="password"
        type="password"
        value={password.value}
        setValue={password.setValue}
        IsTouched={password.touched}
        setIsTouched={password.setTouched}
        placeholderIfValid="Password"
        placeholderIfInvalid="Please enter a valid password"
        icon={<LockIcon size="1.4rem" />}
        autoComplete="current-password"
      />
      <Button type={inert ? "button" : "submit"} className={inert ? "signin-submit inert" : "signin-submit"} inactive={inert}>
        Login
      </Button>
      <p className="signin-note">
        Note: An exam must be scheduled by your school before you can participate. Use your unique student ID and the
        password provided by your school to begin.
      </p>
      <button type="button" className="signin-switch" onClick={onSwitch}>
        I have an exam code instead
      </button>
    </form>
  );
}

function CodeForm({ fields, onSwitch }: { fields: CodeFields; onSwitch: () => void }) {
  const { redeem, redeeming } = useExamCodeRedeem();
  const { code, firstName, lastName } = fields;
  const [isResuming, setIsResuming] = fields.resuming;
  const valid = isCodeFormValid(code.value, firstName.value, lastName.value);
  const active = valid && !redeeming;

  function submit(event: FormEvent) {
    event.preventDefault();
    code.setTouched(true);
    firstName.setTouched(true);
    lastName.setTouched(true);
    if (!active) return;
    void redeem({ code: code.value, firstName: firstName.value, lastName: lastName.value, isResuming });
  }

  return (
    <form className="signin-form" onSubmit={active ? submit : (e) => e.preventDefault()} noValidate>
      <h2>Enter Exam Code</h2>
      <TextField
        id="examCode"
        value={code.value}
        setValue={code.setValue}
        IsTouched={code.touched}
        setIsTouched={code.setTouched}
        placeholderIfValid="Exam Code"
        placeholderIfInvalid="Please enter a valid code"
        icon={<KeyIcon size="1.4rem" />}
        autoComplete="off"
      />
      <TextField
        id="firstName"
        value={firstName.value}
        setValue={firstName.setValue}
        IsTouched={firstName.touched}
        setIsTouched={firstName.setTouched}
        placeholderIfValid="First Name"
        placeholderIfInvalid="Please enter your first name"
        icon={<PersonIcon size="1.4rem" />}
        autoComplete="given-name"
      />
      <TextField
        id="lastName"
        value={lastName.value}
        setValue={lastName.setValue}
        IsTouched={lastName.touched}
        setIsTouched={lastName.setTouched}
        placeholderIfValid="Last Name"
        placeholderIfInvalid="Please enter your last name"
        icon={<PersonIcon size="1.4rem" />}
        autoComplete="family-name"
      />
      <label className="signin-resume">
        <input type="checkbox" checked={isResuming} onChange={(e) => setIsResuming(e.target.checked)} />
        <span>
          I&apos;ve already entered this code before — my exam went blank or the app closed and I need to resume where I
          left off.
        </span>
      </label>
      <Button type={active ? "submit" : "button"} className={active ? "signin-submit" : "signin-submit inert"} inactive={!active}>
        {codeButtonLabel(redeeming, isResuming)}
      </Button>
      <p className="signin-note">{codeNote(isResuming)}</p>
      <button type="button" className="signin-switch" onClick={onSwitch}>
        Back to student login
      </button>
    </form>
  );
}
