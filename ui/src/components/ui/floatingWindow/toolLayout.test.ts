import { describe, expect, it } from "vitest";
import {
  calculatorDefaultLayout,
  clampToolLayout,
  notesDefaultLayout,
  toolTextScale,
  restoreToolLayout,
  toolLayoutPixels,
  type ToolLayout,
} from "./toolLayout";

const fallback: ToolLayout = { x: 1, y: 2, width: 300, height: 500 };

describe("restoreToolLayout", () => {
  it.each<[string, string, ToolLayout]>([
    ["numbers", '{"x":10,"y":20,"width":300,"height":500}', { x: 10, y: 20, width: 300, height: 500 }],
    ["pixel texts after a resize", '{"x":10,"y":20,"width":"320px","height":"410.5px"}', { x: 10, y: 20, width: "320px", height: "410.5px" }],
    ["a position off screen (clamped later)", '{"x":-50,"y":9000,"width":300,"height":500}', { x: -50, y: 9000, width: 300, height: 500 }],
  ])("keeps %s", (_name, text, layout) => {
    expect(restoreToolLayout(text, fallback)).toEqual(layout);
  });

  it.each<[string, string | null]>([
    ["missing", null],
    ["not JSON", "{x:1"],
    ["empty text", ""],
    ["JSON null", "null"],
    ["a number", "42"],
    ["a list", "[1,2,3,4]"],
    ["x missing", '{"y":20,"width":300,"height":500}'],
    ["x as text", '{"x":"10","y":20,"width":300,"height":500}'],
    ["a zero width", '{"x":10,"y":20,"width":0,"height":500}'],
    ["a negative height", '{"x":10,"y":20,"width":300,"height":-5}'],
    ["a size in other units", '{"x":10,"y":20,"width":"20em","height":500}'],
    ["a size that is no number", '{"x":10,"y":20,"width":"auto","height":500}'],
    ["a size as an object", '{"x":10,"y":20,"width":{},"height":500}'],
  ])("falls back when %s", (_name, text) => {
    expect(restoreToolLayout(text, fallback)).toBe(fallback);
  });
});

describe("toolLayoutPixels", () => {
  it.each<[number | string, number]>([
    [320, 320],
    ["320px", 320],
    ["320", 320],
    ["12.5px", 12.5],
    ["px", NaN],
    ["50%", NaN],
  ])("%j is %s pixels", (size, pixels) => {
    expect(toolLayoutPixels(size)).toBe(pixels);
  });
});

describe("clampToolLayout", () => {
  const screen = { width: 1366, height: 768 };
  it.each<[string, ToolLayout, { width: number; height: number }, ToolLayout]>([
    ["inside stays", { x: 100, y: 100, width: 300, height: 500 }, screen, { x: 100, y: 100, width: 300, height: 500 }],
    ["past the right edge", { x: 1200, y: 100, width: 300, height: 500 }, screen, { x: 1066, y: 100, width: 300, height: 500 }],
    ["past the bottom", { x: 100, y: 700, width: 300, height: 500 }, screen, { x: 100, y: 268, width: 300, height: 500 }],
    ["past the top left", { x: -40, y: -9, width: 300, height: 500 }, screen, { x: 0, y: 0, width: 300, height: 500 }],
    ["stored at x 1000 on a 900 px window", { x: 1000, y: 0, width: 300, height: 500 }, { width: 900, height: 768 }, { x: 600, y: 0, width: 300, height: 500 }],
    ["pixel texts count as pixels", { x: 1200, y: 0, width: "320px", height: "400px" }, screen, { x: 1046, y: 0, width: "320px", height: "400px" }],
    ["wider than the window", { x: 50, y: 0, width: 900, height: 500 }, { width: 680, height: 768 }, { x: 0, y: 0, width: 680, height: 500 }],
    ["taller than the window", { x: 0, y: 10, width: "300px", height: "700px" }, { width: 680, height: 500 }, { x: 0, y: 0, width: "300px", height: 500 }],
  ])("%s", (_name, layout, viewport, clamped) => {
    expect(clampToolLayout(layout, viewport)).toEqual(clamped);
  });
});

describe("default layouts", () => {
  it.each([
    ["calculator at 1366 × 768", calculatorDefaultLayout, [1366, 768], 1, { x: 956, y: 248, width: 300, height: 500 }],
    ["notes at 1366 × 768", notesDefaultLayout, [1366, 768], 1, { x: 866, y: 268, width: 400, height: 500 }],
    // Twice as wide, and as tall as the room under the 112 px header allows.
    ["calculator at 1366 × 768, text at 200 %", calculatorDefaultLayout, [1366, 768], 2, { x: 546, y: 112, width: 600, height: 616 }],
    ["notes at 1366 × 768, text at 200 %", notesDefaultLayout, [1366, 768], 2, { x: 366, y: 112, width: 800, height: 656 }],
    ["calculator at 1920 × 1080, text at 150 %", calculatorDefaultLayout, [1920, 1080], 1.5, { x: 1305, y: 300, width: 450, height: 750 }],
    // No room to grow: the height of the default text size, which the clamp then brings inside.
    ["notes at 1024 × 480, text at 200 %", notesDefaultLayout, [1024, 480], 2, { x: 24, y: -20, width: 800, height: 500 }],
  ] as const)("%s", (_name, layoutFor, [width, height], textScale, expected) => {
    expect(layoutFor({ width, height }, textScale)).toEqual(expected);
  });

  it.each([
    ["the default 16 px", 16, 1],
    ["32 px", 32, 2],
    ["a root size that does not parse", NaN, 1],
    ["no size", 0, 1],
  ])("text scale of %s", (_name, px, scale) => {
    expect(toolTextScale(px)).toBe(scale);
  });

  it("on a small window the default is brought inside by the clamp", () => {
    expect(clampToolLayout(calculatorDefaultLayout({ width: 380, height: 480 }), { width: 380, height: 480 })).toEqual({
      x: 0,
      y: 0,
      width: 300,
      height: 480,
    });
  });
});
