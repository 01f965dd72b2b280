// What a screen's text is drawn with, read the same way in either engine: the fonts packed with the
// UI are the only faces a screen may ask for (a face the engine finds on the computer instead
// looks different from one computer to the next), every face asked for has loaded, and no
// button, heading or label has its text cut off at the students' screen size.

/**
 * The page script: resolves to { status, faces, problems }. `faces` lists each family, weight and
 * style that visible text asks for, with how much text asks for it; `problems` the faults.
 */
const READ_TYPOGRAPHY = `
  const PACKED = new Set(["Syne", "DM Sans", "DM Mono", "Fraunces"]);
  const packed = (family) => PACKED.has(family) || family.startsWith("KaTeX_");
  const first = (list) => list.split(",")[0].trim().replace(/^["']|["']$/g, "");
  const visible = (el) => {
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return false;
    if (box.right <= 0 || box.bottom <= 0 || box.left >= innerWidth || box.top >= innerHeight) return false;
    const style = getComputedStyle(el);
    return style.visibility !== "hidden" && Number(style.opacity) > 0;
  };
  const ownText = (el) => [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()) ||
    ((el.matches("input:not([type=radio]):not([type=checkbox]):not([type=hidden]), textarea") && (el.value || el.placeholder)));
  const name = (el) => el.tagName.toLowerCase() + (el.id ? "#" + el.id : "") +
    [...el.classList].slice(0, 2).map((c) => "." + c).join("") + " " + JSON.stringify((el.textContent || el.value || "").trim().slice(0, 30));

  return document.fonts.ready.then(() => {
    const faces = new Map();
    const problems = [];
    for (const el of document.body.querySelectorAll("*")) {
      // (MathML here is the formulas' copy for screen readers, clipped away; the drawn one is HTML.)
      if (!ownText(el) || !visible(el) || el.closest("svg, math")) continue;
      const style = getComputedStyle(el);
      const family = first(style.fontFamily);
      const key = family + " " + style.fontWeight + " " + style.fontStyle;
      faces.set(key, (faces.get(key) ?? 0) + 1);
      if (!packed(family)) problems.push("system font " + JSON.stringify(style.fontFamily) + " on " + name(el));
    }
    // Each packed face asked for: loaded, and drawn from a face of its own weight and style. An
    // engine makes up a bold or an italic the family lacks, and each engine makes it up its own
    // way, so such text looks different in the students' window than in a browser.
    const weightOf = (w) => (w === "bold" ? 700 : w === "normal" ? 400 : Number(w));
    for (const key of faces.keys()) {
      const [, family, weight, style] = key.match(/^(.*) (\\d+) (\\S+)$/) ?? [];
      if (!family || !packed(family) || family.startsWith("KaTeX_")) continue;
      const spec = (style === "normal" ? "" : style + " ") + weight + " 16px " + JSON.stringify(family);
      if (!document.fonts.check(spec)) problems.push("face not loaded: " + spec);
      const own = [...document.fonts].filter((f) => f.family.replace(/^["']|["']$/g, "") === family && (f.style === "normal") === (style === "normal"));
      if (!own.length) {
        problems.push("no " + style + " face of " + family + ", made up by the engine: " + spec);
        continue;
      }
      // The face CSS matching picks for a weight above 500: the nearest heavier, else the nearest lighter.
      const wanted = Number(weight);
      const weights = own.map((f) => weightOf(f.weight)).sort((a, b) => a - b);
      const chosen = wanted > 500 ? (weights.find((w) => w >= wanted) ?? weights.at(-1)) : wanted;
      if (wanted >= 600 && chosen < 600) problems.push("bold made up by the engine from the " + chosen + " face: " + spec);
    }
    // Cut off: text wider or taller than a box that hides what spills over.
    for (const el of document.body.querySelectorAll("button, h1, h2, h3, h4, label, a, [role=button], [role=tab], th, td")) {
      if (!visible(el) || !el.textContent.trim()) continue;
      const style = getComputedStyle(el);
      const hides = (o) => o !== "visible";
      const wide = hides(style.overflowX) && el.scrollWidth > el.clientWidth + 1;
      const tall = hides(style.overflowY) && el.scrollHeight > el.clientHeight + 1;
      if (wide || tall || style.textOverflow === "ellipsis" && el.scrollWidth > el.clientWidth + 1) {
        problems.push("text cut off (" + el.scrollWidth + "x" + el.scrollHeight + " in " + el.clientWidth + "x" + el.clientHeight + ") on " + name(el));
      }
      const box = el.getBoundingClientRect();
      if (box.right > innerWidth + 1) problems.push("past the window's right edge on " + name(el));
    }
    return { status: document.fonts.status, faces: [...faces].map(([face, count]) => face + " ×" + count).sort(), problems };
  });`;

/** Reads the typography of what `driver` (driver.mjs) shows now. */
export const readTypography = (driver) => driver.evalAsync(READ_TYPOGRAPHY);
