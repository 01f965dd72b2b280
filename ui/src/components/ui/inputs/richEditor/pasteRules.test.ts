import { describe, expect, it } from "vitest";
import { decidePaste, droppedPicturesNotice, PICTURES_NOT_ALLOWED, preparePastedHtml, readAsIs, refusesDrop, type OfficePasteCleaner } from "./pasteRules";

describe("decidePaste", () => {
  it.each([
    ["HTML wins over pictures", { html: "<p>a</p>", fileTypes: ["image/png"] }, false, { kind: "html" }],
    ["blank HTML with a picture is refused with the notice", { html: "  \n", fileTypes: ["image/png"] }, false, { kind: "refuse", notice: PICTURES_NOT_ALLOWED }],
    ["pictures allowed: refused without a notice", { html: "", fileTypes: ["image/jpeg"] }, true, { kind: "refuse", notice: null }],
    ["other files paste as text", { html: "", fileTypes: ["application/pdf"] }, false, { kind: "text" }],
    ["plain text", { html: "", fileTypes: [] }, false, { kind: "text" }],
  ])("%s", (_name, offer, allowed, action) => {
    expect(decidePaste(offer, allowed)).toEqual(action);
  });
});

describe("preparePastedHtml", () => {
  const office = (dropped: number): OfficePasteCleaner => ({
    isOfficeHtml: (html) => html.includes("mso-"),
    cleanPastedHtml: () => ({ html: "<p>kept</p>", dropped }),
  });

  it.each([
    ["other HTML is read unchanged", '<p style="mso-x">w</p>'.replace("mso-x", "color: red"), office(2), null],
    ["office HTML without losses", '<p style="mso-x">w</p>', office(0), null],
    ["one lost picture", '<p style="mso-x">w</p>', office(1), "A picture or equation from Word couldn't be pasted. Add pictures with the image button and retype equations with the maths button."],
    ["two lost pictures", '<p style="mso-x">w</p>', office(2), "2 pictures or equations from Word couldn't be pasted. Add pictures with the image button and retype equations with the maths button."],
  ])("%s", (_name, html, cleaner, notice) => {
    const result = preparePastedHtml(html, cleaner);
    expect(result.notice).toBe(notice);
    expect(result.html).toBe(cleaner.isOfficeHtml(html) ? "<p>kept</p>" : html);
  });

  it("reads everything as it comes until a cleaner is given", () => {
    expect(preparePastedHtml('<p class="MsoNormal">w</p>', readAsIs)).toEqual({ html: '<p class="MsoNormal">w</p>', notice: null });
    expect(droppedPicturesNotice(0)).toBeNull();
  });
});

describe("refusesDrop", () => {
  it.each([
    [1, false, true],
    [0, false, false],
    [1, true, false],
  ])("%i files, moved inside %s: refused %s", (files, moved, refused) => {
    expect(refusesDrop(files, moved)).toBe(refused);
  });
});
