// The exam screen's prompts hold the keyboard: each takes the focus when it opens, Tab and Shift+Tab
// wrap among its own controls, and closing gives the focus back to where it was, or to the shown
// question's heading when that control went with the question the exam moved away from.
import { act, fireEvent, screen } from "@testing-library/react";
import { createRef, useImperativeHandle, useState, type ReactNode, type Ref } from "react";
import { describe, expect, it } from "vitest";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import { setStudent } from "../../store/StudentStore";
import { AutoAdvancePrompt } from "./screen/AutoAdvancePrompt";
import { SignInAgainPrompt } from "./signInAgain/SignInAgainPrompt";
import { createSignInGate } from "./signInAgain/signInGate";
import { TimeUpDialog } from "./submission/TimeUpDialog";

const none = () => {};

/** An exam-like screen: a question with its heading and a control that had the focus, and `layer`. */
function Screen({ layer, keepControl = true }: { layer: ReactNode; keepControl?: boolean }) {
  return (
    <div data-screen="Exam">
      <span data-route-heading tabIndex={-1}>
        Question 2
      </span>
      {keepControl && <button type="button">Option A</button>}
      {layer}
    </div>
  );
}

/**
 * Each prompt as the screen opens and closes it: `initial` takes the focus on opening; `first` and
 * `last` are the first and last controls Tab reaches in it.
 */
const PROMPTS: {
  name: string;
  initial: string;
  first: string;
  last: string;
  mount: () => { open: () => void; close: () => void };
}[] = [
  {
    name: "the auto-advance prompt",
    initial: "Yes, keep it on",
    first: "Yes, keep it on",
    last: "Never show this again",
    mount: () => withToggle(<AutoAdvancePrompt onKeepOn={none} onTurnOff={none} onNeverAsk={none} />),
  },
  {
    name: "the time-up dialog",
    initial: "Submit",
    first: "Submit",
    last: "Submit",
    mount: () => withToggle(<TimeUpDialog submitting={false} onSubmit={none} />),
  },
  {
    // Sign in stays disabled until a password is typed.
    name: "the sign-in-again prompt",
    initial: "Password",
    first: "Student ID",
    last: "Password",
    mount: () => {
      const gate = createSignInGate();
      const view = renderWithStore(<Screen layer={<SignInAgainPrompt gate={gate} />} />);
      view.store.dispatch(setStudent({ id: "stu-1", studentId: "CRA/2026/001", firstName: "Ada", lastName: "Okafor", isExternalCandidate: false }));
      return { open: () => void gate.request(), close: () => gate.signedIn() };
    },
  },
];

interface Toggle {
  open: () => void;
  close: () => void;
  /** Removes the control that had the focus, as a move to another question does. */
  dropControl: () => void;
}

/** Mounts `layer` on the screen, shown and hidden by the returned calls. */
function withToggle(layer: ReactNode): Toggle {
  const handle = createRef<Toggle>();
  function Host({ ref }: { ref: Ref<Toggle> }) {
    const [shown, setShown] = useState(false);
    const [keep, setKeep] = useState(true);
    useImperativeHandle(ref, () => ({ open: () => setShown(true), close: () => setShown(false), dropControl: () => setKeep(false) }));
    return <Screen layer={shown ? layer : null} keepControl={keep} />;
  }
  renderWithStore(<Host ref={handle} />);
  return { open: () => handle.current?.open(), close: () => handle.current?.close(), dropControl: () => handle.current?.dropControl() };
}

const control = (name: string) => screen.queryByRole("button", { name }) ?? screen.getByLabelText(name);
const focusedName = () => {
  const el = document.activeElement as HTMLElement | null;
  return el?.getAttribute("aria-label") ?? (el instanceof HTMLInputElement ? el.labels?.[0]?.textContent?.trim() : el?.textContent?.trim());
};

describe("the exam's prompts hold the keyboard", () => {
  it.each(PROMPTS)("$name takes the focus, keeps Tab inside and gives the focus back", ({ initial, first, last, mount }) => {
    const { open, close } = mount();
    const opener = screen.getByRole("button", { name: "Option A" });
    opener.focus();

    act(open);
    expect(focusedName()).toBe(initial);

    // Tab past the last control comes round to the first, Shift+Tab before the first to the last.
    const lastControl = control(last);
    lastControl.focus();
    fireEvent.keyDown(lastControl, { key: "Tab" });
    expect(focusedName()).toBe(first);
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(focusedName()).toBe(last);

    act(close);
    expect(document.activeElement).toBe(opener);
  });

  it("gives the focus to the question shown when the control that had it went with the question left behind", () => {
    const { open, close, dropControl } = withToggle(<AutoAdvancePrompt onKeepOn={none} onTurnOff={none} onNeverAsk={none} />);
    screen.getByRole("button", { name: "Option A" }).focus();
    act(open);
    act(dropControl);
    act(close);
    expect(document.activeElement).toBe(screen.getByText("Question 2"));
  });

  it("keeps the focus on the time-up card once its button is pressed and disabled", () => {
    function Host() {
      const [submitting, setSubmitting] = useState(false);
      // A browser takes the focus off a control as it is disabled; the page's test DOM does not.
      const press = () => {
        (document.activeElement as HTMLElement).blur();
        setSubmitting(true);
      };
      return <Screen layer={<TimeUpDialog submitting={submitting} onSubmit={press} />} />;
    }
    renderWithStore(<Host />);
    const button = screen.getByRole("button", { name: "Submit" });
    expect(document.activeElement).toBe(button);
    fireEvent.click(button);
    expect((screen.getByRole("button", { name: "Submitting…" }) as HTMLButtonElement).disabled).toBe(true);
    const card = screen.getByRole("alertdialog");
    expect(document.activeElement).toBe(card);
    // Tab finds no control in the card and goes nowhere else.
    const tab = fireEvent.keyDown(card, { key: "Tab" });
    expect(tab).toBe(false);
    expect(document.activeElement).toBe(card);
  });
});
