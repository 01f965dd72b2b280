/** Cleans HTML pasted from office programs before the editor reads it. */
export interface OfficePasteCleaner {
  isOfficeHtml(html: string): boolean;
  cleanPastedHtml(html: string): { html: string; dropped: number };
}

/** Until office documents get their own cleaner, pasted HTML is read as it comes. */
export const readAsIs: OfficePasteCleaner = {
  isOfficeHtml: () => false,
  cleanPastedHtml: (html) => ({ html, dropped: 0 }),
};

export const PICTURES_NOT_ALLOWED = "Pictures can't be added here.";

const DROPPED_TAIL = "couldn't be pasted. Add pictures with the image button and retype equations with the maths button.";

/** The notice for pictures or equations an office paste lost, or null when none was lost. */
export function droppedPicturesNotice(dropped: number): string | null {
  if (dropped <= 0) return null;
  if (dropped === 1) return `A picture or equation from Word ${DROPPED_TAIL}`;
  return `${dropped} pictures or equations from Word ${DROPPED_TAIL}`;
}

/** What the clipboard offers, as far as the paste rules care. */
export interface ClipboardOffer {
  html: string;
  /** MIME types of the files on the clipboard. */
  fileTypes: readonly string[];
}

export type PasteAction =
  /** Let the HTML be read (after `preparePastedHtml`); pictures alongside it are ignored. */
  | { kind: "html" }
  /** Insert nothing; tell the student when a notice is given. */
  | { kind: "refuse"; notice: string | null }
  /** Let plain text paste as usual (links and typing patterns apply). */
  | { kind: "text" };

const isPicture = (type: string) => type.startsWith("image/");

/**
 * Decides a paste: HTML that is not blank wins; else picture files alone are refused, with a
 * notice unless pictures are allowed; else plain text.
 */
export function decidePaste(offer: ClipboardOffer, picturesAllowed: boolean): PasteAction {
  if (offer.html.trim() !== "") return { kind: "html" };
  if (offer.fileTypes.some(isPicture)) return { kind: "refuse", notice: picturesAllowed ? null : PICTURES_NOT_ALLOWED };
  return { kind: "text" };
}

/** Pasted HTML as the editor should read it: office HTML cleaned, with a notice for what it lost. */
export function preparePastedHtml(html: string, cleaner: OfficePasteCleaner): { html: string; notice: string | null } {
  if (!cleaner.isOfficeHtml(html)) return { html, notice: null };
  const cleaned = cleaner.cleanPastedHtml(html);
  return { html: cleaned.html, notice: droppedPicturesNotice(cleaned.dropped) };
}

/** A drop from outside that carries files is ignored silently; moving content inside works. */
export function refusesDrop(fileCount: number, movedInside: boolean): boolean {
  return !movedInside && fileCount > 0;
}
