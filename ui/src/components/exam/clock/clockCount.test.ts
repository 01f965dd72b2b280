import { describe, expect, it } from "vitest";
import { clockAfterTick, clockPushesToStore, clockRaise, formatClock, isLowTime } from "./clockCount";

describe("clockAfterTick", () => {
  it.each([
    ["drops by one", 100, false, 99],
    ["2 becomes 1", 2, false, 1],
    ["1 becomes 0", 1, false, 0],
    ["0 stays 0", 0, false, 0],
    ["a negative count becomes 0", -3, false, 0],
    ["stopped holds", 100, true, 100],
    ["stopped holds even at 1", 1, true, 1],
  ])("%s", (_name, count, stopped, expected) => expect(clockAfterTick(count, stopped)).toBe(expected));
});

describe("clockPushesToStore", () => {
  it.each([
    [11, 10, true],
    [1, 0, true],
    [12, 11, false],
    [0, 0, false],
    [600, 600, false],
  ])("%i → %i: %s", (previous, count, expected) => expect(clockPushesToStore(previous, count)).toBe(expected));
});

describe("clockRaise", () => {
  it.each([
    ["an extension written over a lagging store adds the rise", 590, 710, 120],
    ["the clock's own push lowers the store: nothing", 600, 590, 0],
    ["unchanged: nothing", 600, 600, 0],
  ])("%s", (_name, lastKnown, storeTime, expected) => expect(clockRaise(lastKnown, storeTime)).toBe(expected));
});

describe("formatClock", () => {
  it.each([
    [3725, "1:2:05"],
    [59, "0:0:59"],
    [120, "0:2:00"],
    [0, "0:0:00"],
    [36000, "10:0:00"],
    [-5, "0:0:00"],
  ])("%i s reads %s", (secs, text) => expect(formatClock(secs)).toBe(text));
});

describe("isLowTime", () => {
  it.each([
    [601, false],
    [600, true],
    [0, true],
  ])("%i s: %s", (secs, low) => expect(isLowTime(secs)).toBe(low));
});
