import { describe, expect, it, vi } from "vitest";

vi.mock("./renderMath", () => {
  throw new Error("fetch failed");
});

const { drawFormulasIn } = await import("./drawFormulas");

describe("drawFormulasIn when the typesetter cannot be fetched", () => {
  it("shows each undrawn formula's source instead of a blank", async () => {
    const root = document.createElement("div");
    root.innerHTML = '<label><span data-latex="x = 1"></span></label><span data-latex="y" data-math-drawn="y"><b>drawn</b></span>';
    document.body.append(root);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await drawFormulasIn(root);
    expect(error).toHaveBeenCalledOnce();
    expect(root.querySelector("label")?.textContent).toBe("x = 1");
    expect(root.querySelector('[data-latex="y"]')?.innerHTML).toBe("<b>drawn</b>");
  });
});
