import type { ReviewItem } from "../../records/examRecords";
import { NameCase } from "../../helpers/casing";
import { reviewOutcomeOf, type ReviewOutcome } from "./reviewOutcome";

/** The outcomes a student can filter by; "answered" is never a filter of its own. */
export type ReviewFilter = "all" | Exclude<ReviewOutcome, "answered">;

export type ReviewCounts = Record<Exclude<ReviewFilter, "all">, number>;

export interface ReviewFilterButton {
  filter: ReviewFilter;
  label: string;
  count: number;
}

/** Items per outcome pending, unanswered, right and wrong; answered items are not counted. */
export function reviewCounts(items: readonly ReviewItem[]): ReviewCounts {
  const counts: ReviewCounts = { pending: 0, unanswered: 0, right: 0, wrong: 0 };
  for (const item of items) {
    const outcome = reviewOutcomeOf(item);
    if (outcome !== "answered") counts[outcome] += 1;
  }
  return counts;
}

/** A list is marked when at least one item says right or wrong. */
export function reviewIsMarked(items: readonly ReviewItem[]): boolean {
  return items.some((item) => item.isCorrect === true || item.isCorrect === false);
}

/**
 * The filter buttons in their order: All; Wrong and Correct only when the list is marked;
 * Not answered; Waiting for teacher only when something is pending.
 */
export function reviewFilterButtons(items: readonly ReviewItem[]): ReviewFilterButton[] {
  const counts = reviewCounts(items);
  const buttons: ReviewFilterButton[] = [{ filter: "all", label: "All", count: items.length }];
  if (reviewIsMarked(items)) {
    buttons.push({ filter: "wrong", label: "Wrong", count: counts.wrong });
    buttons.push({ filter: "right", label: "Correct", count: counts.right });
  }
  buttons.push({ filter: "unanswered", label: "Not answered", count: counts.unanswered });
  if (counts.pending > 0) buttons.push({ filter: "pending", label: "Waiting for teacher", count: counts.pending });
  return buttons;
}

/** The items a filter lets through, in their order. */
export function reviewShown(items: readonly ReviewItem[], filter: ReviewFilter): ReviewItem[] {
  return filter === "all" ? [...items] : items.filter((item) => reviewOutcomeOf(item) === filter);
}

export interface ReviewSection {
  /** Small-capitals title, or null when the group has one section or the section has no name. */
  title: string | null;
  items: ReviewItem[];
}

export interface ReviewGroup {
  key: string;
  /** Subject paper title, or null when the list is one group of one section. */
  title: string | null;
  sections: ReviewSection[];
}

const hasText = (value: string | null | undefined): value is string => typeof value === "string" && value.trim() !== "";

/** "Mathematics - Paper 1": the subject in name casing ("Exam" when missing), then the paper. */
export function reviewGroupTitle(subjectName: string | null | undefined, paper: string | null | undefined): string {
  const subject = hasText(subjectName) ? NameCase(subjectName) : "Exam";
  return hasText(paper) ? `${subject} - ${NameCase(paper)}` : subject;
}

/**
 * Groups the shown items by subject paper (subject name and paper together), then by section
 * name, each in order of first appearance. Titles are given only where they tell groups apart:
 * the group title when there are several groups or the group has several sections, a section
 * title when its group has several sections.
 */
export function reviewGroups(items: readonly ReviewItem[]): ReviewGroup[] {
  const groups = new Map<string, { subjectName?: string | null; paper?: string | null; sections: Map<string, ReviewItem[]> }>();
  for (const item of items) {
    // A JSON pair keeps "a b" + "c" apart from "a" + "b c"; null and absent are one key.
    const key = JSON.stringify([item.subjectName ?? null, item.paper ?? null]);
    let group = groups.get(key);
    if (!group) {
      group = { subjectName: item.subjectName, paper: item.paper, sections: new Map() };
      groups.set(key, group);
    }
    const sectionKey = item.sectionName ?? "";
    const section = group.sections.get(sectionKey);
    if (section) section.push(item);
    else group.sections.set(sectionKey, [item]);
  }
  const several = groups.size > 1;
  return [...groups].map(([key, group]) => {
    const split = group.sections.size > 1;
    return {
      key,
      title: several || split ? reviewGroupTitle(group.subjectName, group.paper) : null,
      sections: [...group.sections].map(([name, sectionItems]) => ({
        title: split && hasText(name) ? NameCase(name) : null,
        items: sectionItems,
      })),
    };
  });
}
