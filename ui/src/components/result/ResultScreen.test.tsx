import { fireEvent, screen, within } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { beforeEach, describe, expect, it } from "vitest";
import { renderWithStore } from "../../../tests/helpers/renderWithStore";
import type { ExamMeta, ExamResult, Grade, ReviewItem } from "../../records/examRecords";
import { GradeTable } from "./GradeTable";
import ResultScreen from "./ResultScreen";

const COMPLETED = "You have successfully completed your exam. This is how you performed.";
const SUBMITTED = "Your response has been submitted successfully. For details on your performance, kindly reach out to your school administrator.";
const WITHHELD = "Your exam has been submitted successfully. Results will be released by your school administrator.";

const grade = (name: string, percentage: number | null, totalPoints: number | null, attempts = 1): Grade => ({
  id: `g-${name}`,
  attempts,
  subject: { name },
  percentage,
  totalPoints,
  totalQuestions: totalPoints === null ? null : 5,
});

const base = { subjectName: "mathematics", paper: "paper 1", sectionName: "objective", pending: false };
const mcq = (fields: Partial<ReviewItem>): ReviewItem => ({
  ...base,
  id: `q${fields.number}`,
  question: `<p>Question text ${fields.number}</p>`,
  questionType: "MCQ",
  options: ["<p>8 cm</p>", "<p>10 cm</p>", "<p>14 cm</p>"],
  correctAnswer: "10 cm",
  answered: true,
  maxScore: 2,
  ...fields,
});
const review: ReviewItem[] = [
  mcq({ number: 1, studentAnswer: "10 cm ", isCorrect: true, score: 2 }),
  mcq({ number: 2, studentAnswer: "14 cm", isCorrect: false, score: 0 }),
  mcq({ number: 3, studentAnswer: null, answered: false, isCorrect: false, score: 0 }),
  {
    ...base,
    id: "q4",
    number: 4,
    sectionName: "theory",
    question: "<p>Explain photosynthesis.</p>",
    questionType: "ESSAY",
    options: [],
    studentAnswer: "<p>Plants make food.</p>",
    answered: true,
    correctAnswer: "<p>Light, water and carbon dioxide.</p>",
    isCorrect: null,
    score: null,
    maxScore: 6,
    pending: true,
  },
];

function show(result: ExamResult | unknown[], meta: ExamMeta = { name: "first term examination" }) {
  localStorage.setItem("token", "t0k3n");
  localStorage.setItem("student", JSON.stringify({ firstName: "Ada", lastName: "Okafor" }));
  localStorage.setItem("exam", JSON.stringify(meta));
  localStorage.setItem("result", JSON.stringify(result));
  return renderWithStore(
    <Routes>
      <Route path="/result" element={<ResultScreen />} />
      <Route path="/dashboard" element={<p>dashboard</p>} />
    </Routes>,
    { path: "/result" },
  );
}

const cardNumbers = () => screen.queryAllByRole("article").map((card) => within(card).getByRole("heading").textContent);

beforeEach(() => localStorage.clear());

describe("arrival", () => {
  it.each<[string, ExamResult | unknown[]]>([
    ["nothing handed in (the empty stored result)", []],
    ["a result without grades", { review, timeTaken: 60 }],
  ])("%s goes to the dashboard", (_name, result) => {
    show(result);
    expect(screen.getByText("dashboard")).toBeTruthy();
    expect(document.querySelector('[data-screen="Result"]')).toBeNull();
  });
});

describe("scores", () => {
  it("shows the overall figure weighted by marks and one row per subject in the result's order", () => {
    show({ grades: [grade("mathematics", 80, 50, 2), grade("english language", 50, 150, 2)], review, timeTaken: 600 });
    expect(screen.getByText(COMPLETED)).toBeTruthy();
    const summary = document.querySelector(".grade-summary") as HTMLElement;
    expect(summary.textContent).toContain("58%");
    expect(within(summary).getByLabelText("Grade C")).toBeTruthy();
    const rows = (screen.getAllByRole("row") as HTMLTableRowElement[]).slice(1).map((row) => Array.from(row.cells, (c) => c.textContent));
    expect(rows).toEqual([
      ["Mathematics", "5", "50", "80%", "A"],
      ["English Language", "5", "150", "50%", "C"],
    ]);
    expect(screen.getByText("Attempt 2 · Your answers are listed below.")).toBeTruthy();
  });

  it("withheld scores show the release message and no table", () => {
    show({ grades: [grade("mathematics", null, null), grade("english", null, null)], review: [], timeTaken: 600 });
    expect(screen.getByText(WITHHELD)).toBeTruthy();
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.queryByText("Review your answers")).toBeNull();
  });

  it("with showScore false the table is hidden but the review still shows", () => {
    show(
      { grades: [grade("mathematics", null, null)], review, timeTaken: 600 },
      { name: "x", settings: { grading: { showScore: false, showCorrectAnswers: true } } },
    );
    expect(screen.getByText(SUBMITTED)).toBeTruthy();
    expect(screen.queryByText(COMPLETED)).toBeNull();
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.getByText("Review your answers")).toBeTruthy();
  });

  it("a past paper's result and flag passed in win over the stored ones", () => {
    localStorage.setItem("exam", JSON.stringify({ settings: { grading: { showCorrectAnswers: false } } }));
    renderWithStore(<GradeTable result={{ grades: grade("civic education", 45, 10, 1), review: [] }} showCorrectAnswers />);
    expect(screen.getByText("Civic Education")).toBeTruthy();
    expect(screen.getByText("Attempt 1 · Your detailed answers are available from your school.")).toBeTruthy();
  });
});

describe("answer review", () => {
  it("filters by outcome with counts, and says so when a filter leaves nothing", () => {
    show({ grades: [grade("mathematics", 25, 12)], review, timeTaken: 600 });
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((t) => t.textContent)).toEqual(["All4", "Wrong1", "Correct1", "Not answered1", "Waiting for teacher1"]);
    expect(cardNumbers()).toEqual(["Question 1", "Question 2", "Question 3", "Question 4"]);

    fireEvent.click(screen.getByRole("tab", { name: /^Wrong/ }));
    expect(screen.getByRole("tab", { name: /^Wrong/ }).getAttribute("aria-selected")).toBe("true");
    expect(cardNumbers()).toEqual(["Question 2"]);
    fireEvent.click(screen.getByRole("tab", { name: /^Waiting for teacher/ }));
    expect(cardNumbers()).toEqual(["Question 4"]);
    expect(screen.getByText("Waiting for your teacher to mark")).toBeTruthy();
  });

  it("an unmarked list (correct answers hidden) offers only All and Not answered; Wrong never appears", () => {
    const hidden = review.slice(0, 3).map((item) => ({ ...item, isCorrect: null, correctAnswer: null }));
    show({ grades: [grade("mathematics", 25, 12)], review: hidden, timeTaken: 600 });
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["All3", "Not answered1"]);
    expect(screen.queryByText("Correct")).toBeNull();
    expect(screen.queryByText("Wrong")).toBeNull();
  });

  it("marks the options: right choice with both tags, a wrong choice red beside the green one", () => {
    show({ grades: [grade("mathematics", 25, 12)], review, timeTaken: 600 });
    const [first, second] = screen.getAllByRole("article");
    const both = first.querySelector(".review-option-right.review-option-mine") as HTMLElement;
    expect(within(both).getByText("Your answer")).toBeTruthy();
    expect(within(both).getByText("Correct answer")).toBeTruthy();
    expect(first.querySelector(".review-option-wrong")).toBeNull();
    expect(within(first).getByText("2/2 marks")).toBeTruthy();

    expect(within(second.querySelector(".review-option-wrong") as HTMLElement).getByText("Your answer")).toBeTruthy();
    expect(within(second.querySelector(".review-option-right") as HTMLElement).getByText("Correct answer")).toBeTruthy();
  });

  it("a written answer: the student's block, the model answer of an essay, group and section titles", () => {
    show({ grades: [grade("mathematics", 25, 12)], review, timeTaken: 600 });
    const essay = screen.getAllByRole("article")[3];
    expect(within(essay).getByText("Your answer")).toBeTruthy();
    expect(within(essay).getByText("What a good answer covers")).toBeTruthy();
    expect(essay.querySelector(".review-marks")).toBeNull();
    expect(screen.getByText("Mathematics - Paper 1")).toBeTruthy();
    expect(screen.getByText("Theory")).toBeTruthy();
  });

  it("a hidden student answer shows no answer block, even when answered", () => {
    const written: ReviewItem = { ...review[3], pending: false, studentAnswer: null, questionType: "SHORT_ANSWER", feedback: "<p>Good.</p>", explanation: "<p>Because.</p>" };
    show({ grades: [grade("mathematics", 25, 12)], review: [written], timeTaken: 600 });
    const card = screen.getByRole("article");
    expect(within(card).queryByText("Your answer")).toBeNull();
    expect(within(card).getByText("Correct answer")).toBeTruthy();
    expect(within(card).getByText("Marker's comment")).toBeTruthy();
    expect(within(card).getByText("Explanation")).toBeTruthy();
    expect(screen.queryByText("Mathematics - Paper 1")).toBeNull();
  });
});
