// A test page, never shipped: the answer editor with an owner that echoes every reported value back,
// as the exam screen does. The page exposes the last reported value and lets a test set the value
// from outside; `?value=` gives the starting answer, and `?echoDelay=` (milliseconds) makes the owner
// echo each report that much later, as an owner held up by other work would.
import { useEffect, useLayoutEffect, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { Provider } from "react-redux";
import "../src/components/styles/global.css";
import { TextEditor } from "../src/components/ui/inputs/richEditor/TextEditor";
import { cleanPastedHtml } from "../src/components/ui/inputs/richEditor/wordPaste";
import type { NotificationState } from "../src/store/NotificationStore";
import { createAppStore } from "../src/store/Store";

interface EditorPage {
  /** The last HTML the editor reported, or null before the first change. */
  value: string | null;
  /** Every reported HTML, in order. */
  reports: string[];
  /** Echoes the owner has yet to give back (with `?echoDelay=`). */
  echoesPending: number;
  /** The value the owner last gave the editor, set once the editor has taken it in. */
  given: string;
  /** Gives the editor a value from outside, as the owner would. */
  setValue(html: string): void;
  notice(): NotificationState;
  /** The office paste cleaner, for checking what it lets through. */
  clean: typeof cleanPastedHtml;
}

declare global {
  interface Window {
    editorPage: EditorPage;
  }
}

const store = createAppStore(undefined);
let setFromOutside: (html: string) => void = () => {};

const page: EditorPage = {
  value: null,
  reports: [],
  echoesPending: 0,
  given: "",
  setValue: (html) => flushSync(() => setFromOutside(html)),
  notice: () => store.getState().notification,
  clean: cleanPastedHtml,
};
window.editorPage = page;

const query = new URLSearchParams(location.search);
const echoDelay = query.get("echoDelay");

function Owner() {
  const [value, setValue] = useState(() => query.get("value") ?? "");
  useEffect(() => {
    setFromOutside = setValue;
  }, []);
  // The editor's own effects have run by the time its owner's run.
  useLayoutEffect(() => {
    page.given = value;
  }, [value]);
  return (
    <main style={{ maxWidth: 980, margin: "24px auto", padding: "0 16px" }}>
      <TextEditor
        value={value}
        onChange={(html) => {
          page.value = html;
          page.reports.push(html);
          if (echoDelay === null) setValue(html);
          else {
            page.echoesPending++;
            setTimeout(() => {
              page.echoesPending--;
              setValue(html);
            }, Number(echoDelay));
          }
        }}
      />
    </main>
  );
}

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <Provider store={store}>
      <Owner />
    </Provider>,
  );
}
