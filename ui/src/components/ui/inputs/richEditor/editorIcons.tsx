import type { ReactNode } from "react";

// Small line drawings for the toolbar, in the current text colour.
function Icon({ children }: { children: ReactNode }) {
  return (
    <svg
      className="rte-icon"
      width="13"
      height="13"
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export type IconName = keyof typeof ICONS;

const ICONS = {
  undo: <path d="M6 4 3 7l3 3M3 7h6.5a3.5 3.5 0 0 1 0 7H7" />,
  redo: <path d="m10 4 3 3-3 3M13 7H6.5a3.5 3.5 0 0 0 0 7H9" />,
  bold: <path d="M4.5 2.5h4.25a2.75 2.75 0 0 1 0 5.5H4.5zm0 5.5h5a3 3 0 0 1 0 6h-5z" />,
  italic: <path d="M10 2.5 6 13.5M7 2.5h6M3 13.5h6" />,
  underline: <path d="M4 2v5.5a4 4 0 0 0 8 0V2M3 14.5h10" />,
  strike: <path d="M2.5 8h11M11 4.5C10.5 3.3 9.3 2.5 8 2.5c-2 0-3.3 1-3.3 2.5M5 11.5c.5 1.2 1.7 2 3 2 2 0 3.3-1 3.3-2.5" />,
  subscript: <path d="m2 3 6 7M8 3l-6 7M11 11.5c0-.9.7-1.5 1.5-1.5s1.5.6 1.5 1.4c0 1.4-3 2-3 3.6h3" />,
  superscript: <path d="m2 6 6 7M8 6l-6 7M11 3.5c0-.9.7-1.5 1.5-1.5S14 2.6 14 3.4C14 4.8 11 5.4 11 7h3" />,
  textColour: <path d="m4 11 4-9 4 9M5.5 7.5h5" />,
  highlight: <path d="m9.5 2.5 4 4-6 6H3.5v-4zM7.5 4.5l4 4" />,
  code: <path d="M5.5 4 2 8l3.5 4M10.5 4 14 8l-3.5 4" />,
  alignLeft: <path d="M2 3h12M2 6.5h8M2 10h12M2 13.5h8" />,
  alignCenter: <path d="M2 3h12M4 6.5h8M2 10h12M4 13.5h8" />,
  alignRight: <path d="M2 3h12M6 6.5h8M2 10h12M6 13.5h8" />,
  alignJustify: <path d="M2 3h12M2 6.5h12M2 10h12M2 13.5h12" />,
  bulletList: <path d="M6 4h8M6 8h8M6 12h8M2.5 4h.01M2.5 8h.01M2.5 12h.01" />,
  numberedList: <path d="M6.5 4h7.5M6.5 8h7.5M6.5 12h7.5M2 2.5h1v3M2 7.5h1.5L2 10h1.5M2 11.5h1.5v3H2M2 13h1.5" />,
  quote: <path d="M3 4v8M6 5h8M6 8h8M6 11h5" />,
  codeBlock: <path d="M2 2.5h12v11H2zM5.5 6 4 8l1.5 2M10.5 6 12 8l-1.5 2" />,
  divider: <path d="M2 8h12M4 4.5h8M4 11.5h8" strokeDasharray="1 2" />,
  table: <path d="M2 2.5h12v11H2zM2 6.5h12M2 10h12M6.5 2.5v11M10 2.5v11" />,
  columnBefore: <path d="M8 2.5h6v11H8zM11 2.5v11M2 8h4M4 6v4" />,
  columnAfter: <path d="M2 2.5h6v11H2zM5 2.5v11M10 8h4M12 6v4" />,
  deleteColumn: <path d="M5 2.5h6v11H5zM3 6l-1.5 1.5M3 6 1.5 4.5M14.5 4.5 13 6m1.5 0L13 4.5" />,
  rowBefore: <path d="M2.5 8h11v6h-11zM2.5 11h11M8 2v4M6 4h4" />,
  rowAfter: <path d="M2.5 2h11v6h-11zM2.5 5h11M8 10v4M6 12h4" />,
  deleteRow: <path d="M2.5 5h11v6h-11zM6 1.5l4 2m0-2-4 2M6 12.5l4 2m0-2-4 2" />,
  merge: <path d="M2 2.5h12v11H2zM4.5 8h7M9.5 6l2 2-2 2M6.5 6l-2 2 2 2" />,
  split: <path d="M2 2.5h12v11H2zM8 2.5v11M5.5 6 3.5 8l2 2M10.5 6l2 2-2 2" />,
  deleteTable: <path d="M2 2.5h12v11H2zM2 6.5h12M6.5 2.5v11M9 8.5l4 4m0-4-4 4" />,
} satisfies Record<string, ReactNode>;

/** The toolbar icon called `name`. */
export function EditorIcon({ name }: { name: IconName }) {
  return <Icon>{ICONS[name]}</Icon>;
}
