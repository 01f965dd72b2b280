import { describe, expect, it } from "vitest";
import type { ReviewItem } from "../../records/examRecords";
import { reviewCounts, reviewFilterButtons, reviewGroups, reviewGroupTitle, reviewShown, type ReviewFilter } from "./reviewList";

let next = 0;
const item = (fields: Partial<ReviewItem>): ReviewItem => ({
  id: `q${++next}`,
  subjectName: "mathematics",
  paper: "paper 1",
  sectionName: "section a",
  answered: true,
  pending: false,
  isCorrect: null,
  ...fields,
});

const right = item({ isCorrect: true });
const wrong = item({ isCorrect: false });
const unanswered = item({ answered: false, isCorrect: false });
const pending = item({ pending: true });
const pendingUnanswered = item({ pending: true, answered: false });
const answered = item({});
const marked = [right, wrong, unanswered, pending, pendingUnanswered, answered];

describe("reviewCounts", () => {
  it.each<[string, ReviewItem[], ReturnType<typeof reviewCounts>]>([
    ["each outcome once, pending unanswered counted as pending, answered not counted", marked, { pending: 2, unanswered: 1, right: 1, wrong: 1 }],
    ["nothing", [], { pending: 0, unanswered: 0, right: 0, wrong: 0 }],
  ])("%s", (_name, items, expected) => {
    expect(reviewCounts(items)).toEqual(expected);
  });
});

describe("reviewFilterButtons", () => {
  const row = (items: ReviewItem[]) => reviewFilterButtons(items).map((b) => `${b.label} ${b.count}`);

  describe("valid", () => {
    it.each<[string, ReviewItem[], string[]]>([
      ["a marked list with pending items", marked, ["All 6", "Wrong 1", "Correct 1", "Not answered 1", "Waiting for teacher 2"]],
      ["a marked list, nothing pending", [right, wrong], ["All 2", "Wrong 1", "Correct 1", "Not answered 0"]],
    ])("%s", (_name, items, expected) => {
      expect(row(items)).toEqual(expected);
    });
  });

  describe("edge", () => {
    it.each<[string, ReviewItem[], string[]]>([
      [
        "correct answers hidden (no isCorrect anywhere): only All and Not answered",
        [answered, item({ answered: false, isCorrect: null })],
        ["All 2", "Not answered 1"],
      ],
      ["only wrong answers still offer Correct", [wrong], ["All 1", "Wrong 1", "Correct 0", "Not answered 0"]],
    ])("%s", (_name, items, expected) => {
      expect(row(items)).toEqual(expected);
    });
  });
});

describe("reviewShown", () => {
  it.each<[ReviewFilter, ReviewItem[]]>([
    ["all", marked],
    ["wrong", [wrong]],
    ["right", [right]],
    ["unanswered", [unanswered]],
    ["pending", [pending, pendingUnanswered]],
  ])("%s keeps the list's order", (filter, expected) => {
    expect(reviewShown(marked, filter)).toEqual(expected);
  });

  it("a filter nothing matches shows nothing", () => {
    expect(reviewShown([right, answered], "wrong")).toEqual([]);
  });
});

describe("reviewGroupTitle", () => {
  it.each<[string | null | undefined, string | null | undefined, string]>([
    ["MATHEMATICS", "paper 1", "Mathematics - Paper 1"],
    ["english  language", null, "English Language"],
    [null, "paper 2", "Exam - Paper 2"],
    ["", "", "Exam"],
  ])("%s / %s", (subject, paper, expected) => {
    expect(reviewGroupTitle(subject, paper)).toBe(expected);
  });
});

describe("reviewGroups", () => {
  const shape = (items: ReviewItem[]) =>
    reviewGroups(items).map((g) => [g.title, g.sections.map((s) => [s.title, s.items.map((i) => i.id)])]);

  describe("valid", () => {
    it("groups by subject paper then section, in order of first appearance", () => {
      const a1 = item({ sectionName: "objective" });
      const e1 = item({ subjectName: "english", paper: "paper 1", sectionName: "comprehension" });
      const a2 = item({ sectionName: "theory" });
      const a3 = item({ sectionName: "objective" });
      const m2 = item({ paper: "paper 2", sectionName: "objective" });
      expect(shape([a1, e1, a2, a3, m2])).toEqual([
        ["Mathematics - Paper 1", [["Objective", [a1.id, a3.id]], ["Theory", [a2.id]]]],
        ["English - Paper 1", [[null, [e1.id]]]],
        ["Mathematics - Paper 2", [[null, [m2.id]]]],
      ]);
    });

    it("one subject with two sections shows the group and section titles", () => {
      const a = item({ sectionName: "section a" });
      const b = item({ sectionName: "section b" });
      expect(shape([a, b])).toEqual([["Mathematics - Paper 1", [["Section A", [a.id]], ["Section B", [b.id]]]]]);
    });
  });

  describe("edge", () => {
    it("one subject paper of one section shows no titles", () => {
      const a = item({});
      const b = item({});
      expect(shape([a, b])).toEqual([[null, [[null, [a.id, b.id]]]]]);
    });

    it("a subject name and a paper that read alike joined are still two groups", () => {
      const a = item({ subjectName: "basic science", paper: "paper" });
      const b = item({ subjectName: "basic", paper: "science paper" });
      expect(reviewGroups([a, b])).toHaveLength(2);
    });

    it("a section without a name gets no title beside a named one", () => {
      const a = item({ sectionName: null });
      const b = item({ sectionName: "theory" });
      expect(shape([a, b])).toEqual([["Mathematics - Paper 1", [[null, [a.id]], ["Theory", [b.id]]]]]);
    });

    it("nothing shown, no groups", () => {
      expect(reviewGroups([])).toEqual([]);
    });
  });
});
