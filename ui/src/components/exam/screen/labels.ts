import { NameCase } from "../../../helpers/casing";
import type { Section, SubjectPaper } from "../../../records/examRecords";
import { paperInitials } from "./navigation";

/** Subject tab: short-name cased subject, " - ", the paper's initials in name casing. */
export function subjectTabLabel(subject: SubjectPaper): string {
  return `${NameCase(subject.subject?.name ?? "", true)} - ${NameCase(paperInitials(subject.paper))}`;
}

/** Section tab and pallet heading: the name in name casing, or "Section n" (from 1). */
export function sectionLabel(section: Section | undefined, index: number): string {
  return section?.name ? NameCase(section.name) : `Section ${index + 1}`;
}

/** Pallet heading of a subject paper: short-name cased subject, " - ", the full paper name. */
export function palletSubjectHeading(subject: SubjectPaper): string {
  return `${NameCase(subject.subject?.name ?? "", true)} - ${NameCase(subject.paper ?? "")}`;
}
