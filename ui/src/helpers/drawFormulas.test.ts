import { beforeEach, describe, expect, it, vi } from "vitest";

const typesetter = vi.hoisted(() => ({ fetched: false, drawn: [] as Element[] }));
vi.mock("./renderMath", () => {
  typesetter.fetched = true;
  return { renderMathIn: (root: Element) => typesetter.drawn.push(root) };
});

const { drawFormulasIn } = await import("./drawFormulas");

function placed(html: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = html;
  document.body.append(root);
  return root;
}

describe("drawFormulasIn", () => {
  beforeEach(() => {
    typesetter.drawn.length = 0;
    document.body.replaceChildren();
  });

  // Runs first: the typesetter, once fetched, stays for the rest of the file.
  it("content without a formula never fetches the typesetter", async () => {
    await drawFormulasIn(placed("<p>Plain <b>text</b> and $5</p>"));
    await drawFormulasIn(null);
    expect(typesetter.fetched).toBe(false);
  });

  it("fetches it for the first formula, draws what is still shown, and skips what went meanwhile", async () => {
    const shown = placed('<span data-latex="x"></span>');
    const gone = placed('<span data-latex="y"></span>');
    const first = drawFormulasIn(shown);
    const second = drawFormulasIn(gone);
    gone.remove();
    await Promise.all([first, second]);
    expect(typesetter.fetched).toBe(true);
    expect(typesetter.drawn).toEqual([shown]);
  });

  it("once here, draws at once", () => {
    const root = placed('<div data-latex="z"></div>');
    drawFormulasIn(root);
    expect(typesetter.drawn).toEqual([root]);
  });
});
