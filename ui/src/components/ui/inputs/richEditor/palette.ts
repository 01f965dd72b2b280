/** Text colours offered by the colour menu, in order. */
export const TEXT_COLOURS = [
  "#000000",
  "#444444",
  "#c0392b",
  "#d35400",
  "#b7950b",
  "#1e8449",
  "#117a65",
  "#1f618d",
  "#6c3483",
  "#7b241c",
] as const;

/** Highlight colours offered by the highlight menu, in order. */
export const HIGHLIGHTS = [
  "#fff59d",
  "#ffe0b2",
  "#c8e6c9",
  "#b3e5fc",
  "#f8bbd0",
  "#e1bee7",
  "#d7ccc8",
  "#cfd8dc",
  "#ffccbc",
  "#dcedc8",
] as const;

/** The size list: its label and the font size it sets ("" removes the size). */
export const FONT_SIZES: readonly { label: string; size: string }[] = [
  { label: "Size", size: "" },
  { label: "Small", size: "12px" },
  { label: "Large", size: "18px" },
  { label: "Larger", size: "24px" },
  { label: "Huge", size: "32px" },
];

/** The size list's value for the font size at the cursor: one of the sizes offered, else "". */
export function sizeListValue(fontSize: unknown): string {
  return FONT_SIZES.some((s) => s.size !== "" && s.size === fontSize) ? String(fontSize) : "";
}
