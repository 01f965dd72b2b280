// A test page, never shipped: shows pieces of HTML through the content view so a browser test can
// see what survives and whether any script ran. Script that runs reports itself through `xss(name)`
// (or a message "xss:<name>" from a frame of another origin); the reports collect in `hits`.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "../src/components/styles/global.css";
import { unescapeMarkup } from "../src/helpers/sanitise";
import { RenderHTML } from "../src/components/ui/RenderHTML";

interface ContentCase {
  name: string;
  html: string;
}

interface ContentPage {
  /** Reports of script that ran, in order. */
  hits: string[];
  /** Shows every case through the content view, each in its own section, before returning. */
  show(cases: ContentCase[]): void;
  /** Shows every case un-escaped but not sanitised: the same markup without the view's protection. */
  showUnsanitised(cases: ContentCase[]): void;
}

declare global {
  interface Window {
    xss: (name: unknown) => void;
    contentPage: ContentPage;
  }
}

const hits: string[] = [];
window.xss = (name) => {
  hits.push(String(name));
};
window.addEventListener("message", (event) => {
  if (typeof event.data === "string" && event.data.startsWith("xss:")) hits.push(event.data.slice(4));
});

// Clicking every element must not take the page away. A link or form that would run script is let
// through, so a surviving one is caught by its report; every other navigation is stopped.
const runsScript = (address: string | null | undefined) => {
  if (!address) return false;
  try {
    return new URL(address, location.href).protocol === "javascript:";
  } catch {
    return false;
  }
};
document.addEventListener(
  "click",
  (event) => {
    const link = (event.target as Element | null)?.closest?.("a, area");
    if (!link) return;
    const address = link.getAttribute("href") ?? link.getAttributeNS("http://www.w3.org/1999/xlink", "href");
    if (!runsScript(address)) event.preventDefault();
  },
  true,
);
document.addEventListener(
  "submit",
  (event) => {
    const form = event.target as HTMLFormElement;
    const submitter = (event as SubmitEvent).submitter as HTMLButtonElement | HTMLInputElement | null;
    if (!runsScript(submitter?.getAttribute("formaction") ?? form.getAttribute("action"))) event.preventDefault();
  },
  true,
);

const container = document.getElementById("root");
if (!container) throw new Error("The page has no root element");
const root = createRoot(container);

window.contentPage = {
  hits,
  show(cases) {
    flushSync(() =>
      root.render(
        cases.map((c) => (
          <section key={c.name} data-case={c.name}>
            <RenderHTML html={c.html} />
          </section>
        )),
      ),
    );
  },
  showUnsanitised(cases) {
    flushSync(() =>
      root.render(
        cases.map((c) => (
          <section key={c.name} data-case={c.name} dangerouslySetInnerHTML={{ __html: unescapeMarkup(c.html) }} />
        )),
      ),
    );
  },
};
