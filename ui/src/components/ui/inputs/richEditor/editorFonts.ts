// The editor's faces come from a public web-font service. The link is added once, after the page
// has loaded, so an unreachable service never holds up the screen; the fallbacks (Georgia and the
// monospace face) apply until, or unless, the faces arrive.
const FONT_SHEET = "https://fonts.googleapis.com/css2?family=DM+Mono:wght@400;500&family=Fraunces:opsz,wght@9..144,400;9..144,600&display=swap";

let requested = false;

/** Adds the editor's web-font style sheet to the page, once. */
export function loadEditorFonts(): void {
  if (requested || typeof document === "undefined") return;
  requested = true;
  const add = () => {
    const link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = FONT_SHEET;
    link.dataset.editorFonts = "";
    document.head.appendChild(link);
  };
  if (document.readyState === "complete") add();
  else window.addEventListener("load", add, { once: true });
}
