// Where a floating tool window sits and how big it is, as stored under the tool's key, and the
// rules that keep it inside the application window.

/** x and y in pixels from the top left corner; width and height in pixels or as texts such as "320px". */
export interface ToolLayout {
  x: number;
  y: number;
  width: number | string;
  height: number | string;
}

export interface Viewport {
  width: number;
  height: number;
}

/** A stored size read as pixels: a number as it is, "320px" or "320" as 320; anything else NaN. */
export function toolLayoutPixels(size: number | string): number {
  if (typeof size === "number") return size;
  const match = /^\s*(\d+(?:\.\d+)?)(?:px)?\s*$/.exec(size);
  return match ? Number(match[1]) : NaN;
}

const isSize = (v: unknown): v is number | string =>
  (typeof v === "number" || typeof v === "string") && Number.isFinite(toolLayoutPixels(v)) && toolLayoutPixels(v) > 0;

/**
 * The layout stored as JSON text, or `fallback` when the text is missing, does not parse, or lacks
 * finite x and y and positive sizes. Never throws.
 */
export function restoreToolLayout(text: string | null, fallback: ToolLayout): ToolLayout {
  if (text === null) return fallback;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return fallback;
  }
  if (typeof value !== "object" || value === null) return fallback;
  const { x, y, width, height } = value as Record<string, unknown>;
  if (typeof x !== "number" || !Number.isFinite(x) || typeof y !== "number" || !Number.isFinite(y)) return fallback;
  if (!isSize(width) || !isSize(height)) return fallback;
  return { x, y, width, height };
}

/**
 * The layout moved inside the viewport: x at most the viewport's width minus the window's width
 * and at least 0, y likewise with the heights. A window larger than the viewport is first made as
 * large as the viewport, so that its header and edges stay within reach on a smaller screen.
 */
export function clampToolLayout(layout: ToolLayout, viewport: Viewport): ToolLayout {
  let { width, height } = layout;
  if (toolLayoutPixels(width) > viewport.width) width = Math.max(0, viewport.width);
  if (toolLayoutPixels(height) > viewport.height) height = Math.max(0, viewport.height);
  const x = Math.max(0, Math.min(layout.x, viewport.width - toolLayoutPixels(width)));
  const y = Math.max(0, Math.min(layout.y, viewport.height - toolLayoutPixels(height)));
  return { x, y, width, height };
}

/** True when both layouts put the window in the same place with the same size. */
export function sameToolLayout(a: ToolLayout, b: ToolLayout): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

/**
 * How many times larger the page's text is than the 16 px it is designed at: the root's font size
 * over 16, as a browser's text-size setting makes it; 1 when the size cannot be read.
 */
export function toolTextScale(rootFontSizePx: number): number {
  return Number.isFinite(rootFontSizePx) && rootFontSizePx > 0 ? rootFontSizePx / 16 : 1;
}

/** Height of the exam screen's header in rem, which holds the tools' toggle buttons. */
const EXAM_HEADER_REM = 3.5;

/**
 * A tool's place before it was ever moved, `size` at the default text size with `margin` left to
 * the right and bottom edges of the application window. At a larger text size the window, and its
 * margins, grow with the text so that what it holds still fits; the height grows only as far as the
 * room under the exam screen's header, so that the header's toggle buttons stay uncovered, and
 * never below the size at the default text size.
 */
function toolDefaultLayout(
  viewport: Viewport,
  textScale: number,
  size: { width: number; height: number },
  margin: { right: number; bottom: number },
): ToolLayout {
  const width = size.width * textScale;
  const room = viewport.height - (EXAM_HEADER_REM * 16 + margin.bottom) * textScale;
  const height = Math.max(size.height, Math.min(size.height * textScale, room));
  return {
    x: viewport.width - margin.right * textScale - width,
    y: viewport.height - margin.bottom * textScale - height,
    width,
    height,
  };
}

/** The calculator's place before it was ever moved: near the bottom right corner, 300 × 500 at the default text size. */
export const calculatorDefaultLayout = (viewport: Viewport, textScale = 1): ToolLayout =>
  toolDefaultLayout(viewport, textScale, { width: 300, height: 500 }, { right: 110, bottom: 20 });

/** The notes pad's place before it was ever moved: near the bottom right corner, 400 × 500 at the default text size. */
export const notesDefaultLayout = (viewport: Viewport, textScale = 1): ToolLayout =>
  toolDefaultLayout(viewport, textScale, { width: 400, height: 500 }, { right: 100, bottom: 0 });
