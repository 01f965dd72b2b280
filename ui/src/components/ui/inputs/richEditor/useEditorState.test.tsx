import { Editor } from "@tiptap/core";
import { act, render } from "@testing-library/react";
import { memo } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { editorExtensions } from "./editorExtensions";
import { SelectionToolbar } from "./SelectionToolbar";
import { StatusBar } from "./StatusBar";
import { useEditorState } from "./useEditorState";

let editor: Editor;
afterEach(() => editor?.destroy());

const boldness = (e: Editor) => ({ bold: e.isActive("bold") });
const Bold = memo(function Bold({ editor }: { editor: Editor }) {
  return <span data-testid="bold">{String(useEditorState(editor, boldness).bold)}</span>;
});

/** The state hooks' queues of updates React still holds for the components rendered in `root`. */
function pendingUpdates(root: HTMLElement): { hooks: number; pending: number } {
  const key = Object.keys(root.firstElementChild!).find((k) => k.startsWith("__reactFiber$"))!;
  type Hook = { queue?: { pending: { next: unknown } | null } | null; next: Hook | null };
  type Fiber = { memoizedState: Hook | null; child: Fiber | null; sibling: Fiber | null; return: Fiber | null };
  let top = (root.firstElementChild as unknown as Record<string, Fiber>)[key];
  while (top.return) top = top.return;
  let hooks = 0;
  let pending = 0;
  const visit = (fiber: Fiber | null) => {
    for (; fiber; fiber = fiber.sibling) {
      for (let hook = fiber.memoizedState; hook && typeof hook === "object" && "next" in hook; hook = hook.next) {
        if (!hook.queue || !("pending" in hook.queue)) continue;
        hooks += 1;
        if (hook.queue.pending) pending += 1;
      }
      visit(fiber.child);
    }
  };
  visit(top);
  return { hooks, pending };
}

describe("the editor's toolbars while the student types", () => {
  it("leave no update behind for a keystroke that changes nothing they show, and follow a change", () => {
    editor = new Editor({ extensions: editorExtensions(), content: "<p>ab</p>" });
    const frame = { current: document.createElement("div") };
    const { container, getByTestId } = render(
      <div>
        <Bold editor={editor} />
        <SelectionToolbar editor={editor} frame={frame} onMaths={() => {}} />
        <StatusBar editor={editor} />
      </div>,
    );
    editor.commands.focus("end");
    act(() => {
      for (let i = 0; i < 50; i++) editor.view.dispatch(editor.state.tr.insertText("x"));
    });
    // The status bar shows the new counts; the mark buttons and the hidden bubble are as they were.
    expect(container.textContent).toContain("52");
    const held = pendingUpdates(container);
    expect(held.hooks).toBeGreaterThanOrEqual(3);
    expect(held.pending).toBe(0);

    act(() => {
      editor.commands.toggleBold();
    });
    expect(getByTestId("bold").textContent).toBe("true");
  });
});
