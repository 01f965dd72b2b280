import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { formatDateControl } from "./dateText";
import { TextField } from "./TextField";
import { isFieldValueInvalid, type TextFieldType } from "./textFieldRules";

describe("text field rules", () => {
  it.each<[TextFieldType | undefined, string, boolean]>([
    [undefined, "ab", true],
    ["text", "abc", false],
    ["password", "12345", true],
    ["password", "123456", false],
    ["email", "a@b.", true],
    ["email", "abcde", true],
    ["email", "a@b.c", false],
    ["number", "0", true],
    ["number", "", true],
    ["number", "1", false],
    ["telephone", "0801234567", true],
    ["telephone", "08012345678", false],
    ["date", "", true],
    ["date", "2026-01-05", false],
  ])("%s %j invalid: %s", (type, value, invalid) => expect(isFieldValueInvalid(type, value)).toBe(invalid));
});

function PasswordField({ onValue }: { onValue: (v: string) => void }) {
  const [touched, setTouched] = useState(false);
  return (
    <TextField
      type="password"
      setValue={onValue}
      IsTouched={touched}
      setIsTouched={setTouched}
      placeholderIfValid="Password"
      placeholderIfInvalid="Password must be at least 6 characters"
    />
  );
}

describe("text field", () => {
  it("stays valid until first left, then shows its invalid placeholder and border", () => {
    const values: string[] = [];
    const { container } = render(<PasswordField onValue={(v) => values.push(v)} />);
    const input = container.querySelector("input") as HTMLInputElement;
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: " 12345 " } });
    expect(container.querySelector(".invalid")).toBeNull();
    expect(input.placeholder).toBe("Password");
    fireEvent.blur(input);
    expect(container.querySelector(".cbt-field.invalid")).not.toBeNull();
    expect(input.placeholder).toBe("Password must be at least 6 characters");
    // Reported trimmed, shown as typed.
    expect(values.at(-1)).toBe("12345");
    expect(input.value).toBe(" 12345 ");
  });

  it("shows a telephone field as a number field", () => {
    render(<TextField type="telephone" setValue={() => {}} id="phone" />);
    expect((screen.getByRole("spinbutton") as HTMLInputElement).id).toBe("phone");
  });
});

describe("date control", () => {
  afterEach(() => vi.useRealTimers());
  it.each([
    [new Date(2026, 0, 5, 0, 0, 30), "Mon, January 5"],
    [new Date(2026, 0, 4, 23, 59, 59), "Sun, January 4"],
    [new Date(2026, 11, 13, 12), "Sun, December 13"],
  ])("%s reads %j", (date, text) => expect(formatDateControl(date)).toBe(text));
});
