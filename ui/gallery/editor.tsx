// A test page, never shipped: the answer editor with an owner that echoes every reported value back,
// as the exam screen does. The page exposes the last reported value and lets a test set the value
// from outside; `?value=` gives the starting answer.
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { Provider } from "react-redux";
import "../src/components/styles/global.css";
import { TextEditor } from "../src/components/ui/inputs/richEditor/TextEditor";
import type { NotificationState } from "../src/store/NotificationStore";
import { createAppStore } from "../src/store/Store";

interface EditorPage {
  /** The last HTML the editor reported, or null before the first change. */
  value: string | null;
  /** Every reported HTML, in order. */
  reports: string[];
  /** Gives the editor a value from outside, as the owner would. */
  setValue(html: string): void;
  notice(): NotificationState;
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
  setValue: (html) => flushSync(() => setFromOutside(html)),
  notice: () => store.getState().notification,
};
window.editorPage = page;

function Owner() {
  const [value, setValue] = useState(() => new URLSearchParams(location.search).get("value") ?? "");
  useEffect(() => {
    setFromOutside = setValue;
  }, []);
  return (
    <main style={{ maxWidth: 980, margin: "24px auto", padding: "0 16px" }}>
      <TextEditor
        value={value}
        onChange={(html) => {
          page.value = html;
          page.reports.push(html);
          setValue(html);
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
