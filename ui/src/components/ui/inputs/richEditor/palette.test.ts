import { describe, expect, it } from "vitest";
import { sizeListValue } from "./palette";

describe("sizeListValue", () => {
  it.each([
    ["18px", "18px"],
    ["32px", "32px"],
    ["17px", ""],
    [null, ""],
    [undefined, ""],
  ])("%j shows %j", (size, shown) => {
    expect(sizeListValue(size)).toBe(shown);
  });
});
