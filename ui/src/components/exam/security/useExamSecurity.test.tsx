import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { Provider } from "react-redux";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppStore } from "../../../store/Store";
import { createGraphQLClient } from "../../query/graphqlClient";
import { isDevToolsShortcut, securityGuards, violationNotice, windowCoversScreen, type ExamSecurityFlags } from "./securityRules";
import { useExamSecurity } from "./useExamSecurity";

describe("securityGuards", () => {
  it.each<[string, ExamSecurityFlags | null, ReturnType<typeof securityGuards>]>([
    ["both hiding settings: tab_switch only", { preventTabSwitch: true, trackFocusLoss: true }, { hiding: "tab_switch", copyPaste: false, fullscreen: false }],
    ["focus loss alone", { trackFocusLoss: true }, { hiding: "focus_loss", copyPaste: false, fullscreen: false }],
    ["explicit false is off", { preventTabSwitch: false, preventCopyPaste: false, fullscreenMode: false }, { hiding: null, copyPaste: false, fullscreen: false }],
    ["no settings: all off", null, { hiding: null, copyPaste: false, fullscreen: false }],
    ["copy-paste and fullscreen", { preventCopyPaste: true, fullscreenMode: true }, { hiding: null, copyPaste: true, fullscreen: true }],
  ])("%s", (_name, settings, expected) => expect(securityGuards(settings)).toEqual(expected));

  it("words the notice with the type unchanged", () => {
    expect(violationNotice("tab_switch", 1)).toBe("Security violation detected: tab_switch. Violation #1");
  });

  it.each([
    [{ ctrlKey: true, shiftKey: true, key: "I" }, true],
    [{ ctrlKey: true, shiftKey: true, key: "i" }, true],
    [{ ctrlKey: true, shiftKey: false, key: "i" }, false],
    [{ ctrlKey: false, shiftKey: true, key: "I" }, false],
    [{ ctrlKey: true, shiftKey: true, key: "J" }, false],
  ])("dev-tools shortcut %o: %s", (event, expected) => expect(isDevToolsShortcut(event)).toBe(expected));

  it.each([
    ["the same size", { width: 1366, height: 768 }, { width: 1366, height: 768 }, true],
    ["a pixel short from a scaled display's rounding", { width: 1092, height: 614 }, { width: 1093, height: 615 }, true],
    ["narrower", { width: 1000, height: 768 }, { width: 1366, height: 768 }, false],
    ["shorter by a task bar", { width: 1366, height: 728 }, { width: 1366, height: 768 }, false],
  ])("window covers the screen: %s", (_name, view, screen, expected) => expect(windowCoversScreen(view, screen)).toBe(expected));
});

let visibility: DocumentVisibilityState = "visible";
beforeEach(() => {
  visibility = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
  localStorage.clear();
});
afterEach(() => {
  delete (document.documentElement as Partial<HTMLElement>).requestFullscreen;
});

function hide() {
  visibility = "hidden";
  document.dispatchEvent(new Event("visibilitychange"));
  visibility = "visible";
  document.dispatchEvent(new Event("visibilitychange"));
}

/** Mounts the guards on an "/exam" route beside an editor that inserts pasted text itself. */
function mount(settings: ExamSecurityFlags, { sessionId = "s1" as string | null, autoSubmitted = false } = {}) {
  const store = createAppStore(localStorage);
  const reports: { sessionId: string; type: string }[] = [];
  const client = createGraphQLClient("http://exam.test/graphql", (async (_url: RequestInfo | URL, init?: RequestInit) => {
    reports.push(JSON.parse(String(init?.body)).variables.input);
    const body = { data: { reportViolation: { violations: reports.length, autoSubmitted } } };
    return new Response(JSON.stringify(body), { headers: { "content-type": "application/json" } });
  }) as typeof fetch);
  const onAutoSubmitted = vi.fn();
  function Editor() {
    // Like a rich-text engine: it reads the clipboard and inserts the text itself.
    useEffect(() => {
      const editor = document.getElementById("editor")!;
      const onPaste = (event: ClipboardEvent) => {
        editor.textContent += event.clipboardData?.getData("text/plain") ?? "pasted";
        event.preventDefault();
      };
      editor.addEventListener("paste", onPaste);
      return () => editor.removeEventListener("paste", onPaste);
    }, []);
    return <div id="editor" contentEditable suppressContentEditableWarning />;
  }
  function Exam() {
    useExamSecurity({ settings, sessionId, onAutoSubmitted, client });
    return <Editor />;
  }
  const view = render(
    <Provider store={store}>
      <MemoryRouter initialEntries={["/exam"]}>
        <Routes>
          <Route path="/exam" element={<Exam />} />
          <Route path="/result" element={<p>result screen</p>} />
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
  return { store, reports, onAutoSubmitted, ...view };
}

const notice = (store: ReturnType<typeof createAppStore>) => store.getState().notification.message;

describe("useExamSecurity", () => {
  it("hiding the page counts one tab_switch (never also focus_loss) and reports it; showing it counts nothing", async () => {
    const { store, reports } = mount({ preventTabSwitch: true, trackFocusLoss: true });
    act(() => hide());
    expect(notice(store)).toBe("Security violation detected: tab_switch. Violation #1");
    await waitFor(() => expect(reports).toEqual([{ sessionId: "s1", type: "tab_switch" }]));
  });

  it.each<[string, ExamSecurityFlags, string | null]>([
    ["only focus loss tracked", { trackFocusLoss: true }, "Security violation detected: focus_loss. Violation #1"],
    ["neither", { preventCopyPaste: true }, null],
  ])("hiding with %s", (_name, settings, expected) => {
    const { store } = mount(settings);
    act(() => hide());
    expect(store.getState().notification.notify ? notice(store) : null).toBe(expected);
  });

  it("cancels paste before the editor acts, counting each clipboard event; a right click opens no menu and counts nothing", () => {
    const { store, container } = mount({ preventCopyPaste: true });
    const editor = container.querySelector("#editor")!;
    const paste = new Event("paste", { bubbles: true, cancelable: true });
    act(() => void editor.dispatchEvent(paste));
    expect(editor.textContent).toBe("");
    expect(paste.defaultPrevented).toBe(true);
    expect(notice(store)).toBe("Security violation detected: copy_paste. Violation #1");
    act(() => void fireEvent.copy(editor));
    act(() => void fireEvent.cut(editor));
    expect(notice(store)).toBe("Security violation detected: copy_paste. Violation #3");
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    act(() => void editor.dispatchEvent(menu));
    expect(menu.defaultPrevented).toBe(true);
    expect(notice(store)).toBe("Security violation detected: copy_paste. Violation #3");
  });

  it("leaves the clipboard alone when copy-paste is allowed", () => {
    const { container } = mount({ preventTabSwitch: true });
    const editor = container.querySelector("#editor")!;
    act(() => void editor.dispatchEvent(new Event("paste", { bubbles: true, cancelable: true })));
    expect(editor.textContent).toBe("pasted");
  });

  it("cancels Ctrl+Shift+I whatever the settings", () => {
    mount({});
    const key = new KeyboardEvent("keydown", { key: "I", ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true });
    document.body.dispatchEvent(key);
    expect(key.defaultPrevented).toBe(true);
  });

  it("requests fullscreen on entry and again after each exit, counting the exit", () => {
    const request = vi.fn(() => Promise.reject(new Error("Cannot request fullscreen without transient activation.")));
    document.documentElement.requestFullscreen = request;
    const { store } = mount({ fullscreenMode: true });
    expect(request).toHaveBeenCalledTimes(1);
    act(() => void document.dispatchEvent(new Event("fullscreenchange")));
    expect(request).toHaveBeenCalledTimes(2);
    expect(notice(store)).toBe("Security violation detected: exited_fullscreen. Violation #1");
  });

  describe("in the host's full-screen window", () => {
    const host = globalThis as { __CBT_HOST__?: unknown; __CBT_BRIDGE__?: unknown };
    const resizeTo = (width: number, height: number) => {
      Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
      Object.defineProperty(window, "innerHeight", { configurable: true, value: height });
      window.dispatchEvent(new Event("resize"));
    };
    beforeEach(() => {
      host.__CBT_HOST__ = true;
      host.__CBT_BRIDGE__ = { invoke: async () => null, Channel: class {} };
      vi.spyOn(window.screen, "width", "get").mockReturnValue(1366);
      vi.spyOn(window.screen, "height", "get").mockReturnValue(768);
      resizeTo(1366, 768);
    });
    afterEach(() => {
      delete host.__CBT_HOST__;
      delete host.__CBT_BRIDGE__;
    });

    it("asks for no element fullscreen and counts nothing when the engine ends one", () => {
      const request = vi.fn(() => Promise.resolve());
      document.documentElement.requestFullscreen = request;
      const { store } = mount({ fullscreenMode: true });
      act(() => void document.dispatchEvent(new Event("fullscreenchange")));
      expect(request).not.toHaveBeenCalled();
      expect(store.getState().notification.notify).toBe(false);
    });

    it("counts the window leaving the screen once per exit, and nothing after the screen goes", async () => {
      const { store, reports, unmount } = mount({ fullscreenMode: true });
      act(() => resizeTo(1366, 768));
      expect(store.getState().notification.notify).toBe(false);
      act(() => resizeTo(1000, 700));
      act(() => resizeTo(900, 600));
      expect(notice(store)).toBe("Security violation detected: exited_fullscreen. Violation #1");
      act(() => resizeTo(1366, 768));
      act(() => resizeTo(1366, 728));
      expect(notice(store)).toBe("Security violation detected: exited_fullscreen. Violation #2");
      await waitFor(() => expect(reports.map((r) => r.type)).toEqual(["exited_fullscreen", "exited_fullscreen"]));
      unmount();
      act(() => resizeTo(1366, 768));
      act(() => resizeTo(800, 600));
      await new Promise((r) => setTimeout(r, 20));
      expect(reports).toHaveLength(2);
    });
  });

  it("when the server has handed the exam in: the notice and the hand-in, which alone leaves the screen", async () => {
    const { store, onAutoSubmitted, queryByText } = mount({ preventTabSwitch: true }, { autoSubmitted: true });
    act(() => hide());
    await waitFor(() => expect(onAutoSubmitted).toHaveBeenCalledTimes(1));
    expect(notice(store)).toBe("Maximum violations reached. Exam auto-submitted.");
    expect(queryByText("result screen")).toBeNull();
  });

  it("without a session shows the notice and reports nothing; a new entry counts from 1 again", async () => {
    const first = mount({ preventTabSwitch: true }, { sessionId: null });
    act(() => hide());
    act(() => hide());
    expect(notice(first.store)).toBe("Security violation detected: tab_switch. Violation #2");
    first.unmount();
    const second = mount({ preventTabSwitch: true }, { sessionId: null });
    act(() => hide());
    expect(notice(second.store)).toBe("Security violation detected: tab_switch. Violation #1");
    await new Promise((r) => setTimeout(r, 20));
    expect([...first.reports, ...second.reports]).toEqual([]);
  });

  it("removes every listener when the screen goes", () => {
    const { store, unmount } = mount({ preventTabSwitch: true, preventCopyPaste: true });
    unmount();
    hide();
    document.body.dispatchEvent(new Event("paste", { bubbles: true, cancelable: true }));
    expect(store.getState().notification.notify).toBe(false);
  });
});
