import { describe, expect, it } from "vitest";
import { internetStateAfterCheck, pollRunsCheck, type InternetCheckState } from "./internetStatus";

const after = (start: InternetCheckState, checks: boolean[]) => checks.map((ok) => (start = internetStateAfterCheck(start, ok)).online);

describe("connectivity check counting", () => {
  it.each<[string, InternetCheckState, boolean[], boolean[]]>([
    ["one failure after a success stays online, a second goes offline", { online: true, failures: 0 }, [true, false, false], [true, true, false]],
    ["one success brings it back online at once", { online: false, failures: 5 }, [true], [true]],
    ["a success between failures starts the count again", { online: true, failures: 0 }, [false, true, false, false], [true, true, true, false]],
    ["starting offline, failures keep it offline", { online: false, failures: 0 }, [false, false, false], [false, false, false]],
  ])("%s", (_name, start, checks, expected) => expect(after(start, checks)).toEqual(expected));

  it("resets the failure count on success", () => {
    expect(internetStateAfterCheck({ online: false, failures: 3 }, true)).toEqual({ online: true, failures: 0 });
  });
});

describe("pollRunsCheck", () => {
  it.each([
    [10000, true, true],
    [10000, false, false],
    [30000, false, true],
    [30000, true, true],
  ])("period %i ms, visible %s: %s", (period, visible, expected) => expect(pollRunsCheck(period, visible)).toBe(expected));
});
