import { describe, expect, it } from "vitest";
import { className, FullName, GetAge, NameCase, SentenceCase } from "./casing";

describe("SentenceCase", () => {
  it.each([
    ["YOUR SESSION HAS ENDED. PLEASE RELOAD", "Your session has ended. Please reload"],
    ["hello", "Hello"],
    ["a.b. c", "A.b. C"],
    ["end. ", "End. "],
    ["", ""],
  ])("%j → %j", (input, expected) => expect(SentenceCase(input)).toBe(expected));
  it("gives Nill without a text", () => expect(SentenceCase()).toBe("Nill"));
});

describe("NameCase", () => {
  it.each([
    ["  aDEBAYO   olu ", "Adebayo Olu"],
    ["ada", "Ada"],
    ["", ""],
  ])("name casing %j → %j", (input, expected) => expect(NameCase(input)).toBe(expected));

  it.each([
    ["ss2", "SS2"],
    ["jss1", "JSS1"],
    // Six characters counted before trimming, so word casing applies even though "ss 1" is short.
    [" ss 1 ", "Ss 1"],
    ["primary 4", "Primary 4"],
    ["basic  seven", "Basic  Seven"],
  ])("short-name casing %j → %j", (input, expected) => expect(NameCase(input, true)).toBe(expected));

  it("gives Nill without a text", () => expect(NameCase(undefined)).toBe("Nill"));
});

describe("FullName, GetAge and class names", () => {
  it("joins first and last names in name casing", () => {
    expect(FullName({ firstName: "aDA", lastName: "OBI" })).toBe("Ada Obi");
  });

  it.each([
    ["2010-06-15", new Date(2026, 5, 1), 16],
    ["2010-06-15", new Date(2026, 4, 30), 15],
    ["2010-06-15", new Date(2026, 6, 1), 16],
  ])("age from %s", (born, now, age) => expect(GetAge(born, now)).toBe(age));

  it.each([
    [{ school: { educationSystem: { classes: ["jss1", "primary 4"] } } }, 1, "Primary 4"],
    [{ school: { educationSystem: { classes: ["jss1"] } } }, 0, "JSS1"],
    [{ school: { educationSystem: { classes: ["jss1"] } } }, 3, ""],
    [{ school: {} }, 0, ""],
    [{}, 0, ""],
  ])("class at an index", (student, index, expected) => expect(className(student, index)).toBe(expected));
});
