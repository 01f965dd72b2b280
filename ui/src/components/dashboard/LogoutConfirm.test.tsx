import { fireEvent, screen, waitFor } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { beforeEach, describe, expect, it } from "vitest";
import { fakeExamServer } from "../../../tests/helpers/fakeExamServer";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import { countAnswersLostByLogout, logoutLossWarning } from "../login/logout";
import { StudentDetails } from "./StudentDetails";

const memory = (entries: Record<string, string>): Storage => {
  const map = new Map(Object.entries(entries));
  return {
    get length() {
      return map.size;
    },
    key: (i: number) => [...map.keys()][i] ?? null,
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
    removeItem: (k: string) => void map.delete(k),
    clear: () => map.clear(),
  };
};

describe("countAnswersLostByLogout", () => {
  it.each([
    ["nothing stored", {}, 0],
    ["one session, two answers", { "unsavedAnswers:s1": '{"q1":"A","q2":null}' }, 2],
    ["two sessions add up", { "unsavedAnswers:s1": '{"q1":"A"}', "unsavedAnswers:s2": '{"q9":"B","q8":"C"}' }, 3],
    ["other keys are not answers", { responses: '[[["x"]]]', token: "t", unsavedAnswersX: '{"q":"A"}' }, 0],
    ["an unreadable record counts nothing", { "unsavedAnswers:s1": "{broken", "unsavedAnswers:s2": '{"q":"A"}' }, 1],
    ["a record that is a list counts nothing", { "unsavedAnswers:s1": '["A","B"]' }, 0],
  ])("%s", (_name, entries, expected) => expect(countAnswersLostByLogout(memory(entries))).toBe(expected));

  it("counts nothing without a storage", () => expect(countAnswersLostByLogout(undefined)).toBe(0));

  it.each([
    [1, "1 answer has not reached the exam server yet. Logging out now will lose it."],
    [3, "3 answers have not reached the exam server yet. Logging out now will lose them."],
  ])("words %i", (count, text) => expect(logoutLossWarning(count)).toBe(text));
});

function mount() {
  fakeExamServer({});
  localStorage.setItem("token", "t");
  localStorage.setItem("student", JSON.stringify({ firstName: "Ada", lastName: "Okafor" }));
  return renderWithStore(
    <Routes>
      <Route path="/dashboard" element={<StudentDetails />} />
      <Route path="/" element={<p>signed out</p>} />
    </Routes>,
    { path: "/dashboard" },
  );
}

beforeEach(() => localStorage.clear());

describe("logging out from the dashboard", () => {
  it("asks first when answers would be lost; Cancel keeps everything", async () => {
    localStorage.setItem("unsavedAnswers:s1", '{"q1":"A","q2":"B"}');
    mount();
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    const dialog = screen.getByRole("alertdialog");
    expect(dialog.textContent).toContain("2 answers have not reached the exam server yet. Logging out now will lose them.");
    expect(document.activeElement?.textContent).toBe("Cancel");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(localStorage.getItem("token")).toBe("t");
    expect(localStorage.getItem("unsavedAnswers:s1")).toBe('{"q1":"A","q2":"B"}');
    expect(screen.queryByText("signed out")).toBeNull();
  });

  it("logs out once confirmed", async () => {
    localStorage.setItem("unsavedAnswers:s1", '{"q1":"A"}');
    mount();
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    expect(screen.getByRole("alertdialog").textContent).toContain("1 answer has not");
    fireEvent.click(screen.getByRole("button", { name: "Log out anyway" }));
    await waitFor(() => expect(screen.getByText("signed out")).toBeTruthy());
    expect(localStorage.getItem("token")).toBeNull();
  });

  it("logs out at once when every answer reached the server", async () => {
    mount();
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await waitFor(() => expect(screen.getByText("signed out")).toBeTruthy());
  });
});
