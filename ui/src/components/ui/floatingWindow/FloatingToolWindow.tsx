// The floating window the calculator and the notes pad live in: a transparent layer over the whole
// application window that lets the mouse through except on the window, which moves by its header
// and is resized at its edges, always inside the application window, with its place stored under
// the tool's own local-storage key.
import { AnimatePresence, domAnimation, LazyMotion, m } from "motion/react";
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { Rnd, type Props as RndProps } from "react-rnd";
import { safeLocalStorage } from "../../../helpers/SafeJSONParse";
import "../../styles/ui/tools/FloatingToolWindow.css";
import { CloseToolIcon, MoveIcon } from "./toolIcons";
import { clampToolLayout, restoreToolLayout, sameToolLayout, toolTextScale, type ToolLayout, type Viewport } from "./toolLayout";

// The window pressed or opened last lies above the other one.
let frontTool: string | null = null;
const stackListeners = new Set<() => void>();
function bringToFront(tool: string) {
  if (frontTool === tool) return;
  frontTool = tool;
  for (const listener of stackListeners) listener();
}
function subscribeStack(listener: () => void) {
  stackListeners.add(listener);
  return () => stackListeners.delete(listener);
}

const viewport = (): Viewport => ({ width: window.innerWidth, height: window.innerHeight });
const textScale = (): number => toolTextScale(parseFloat(getComputedStyle(document.documentElement).fontSize));

function storeLayout(key: string, layout: ToolLayout) {
  try {
    safeLocalStorage()?.setItem(key, JSON.stringify(layout));
  } catch (error) {
    // A full storage only costs the window its place after a restart.
    console.error(`Could not store ${key}:`, error);
  }
}

const OPENING = { opacity: 0, scale: 0.9, y: 50 };
const OPEN = { opacity: 1, scale: 1, y: 0 };
const SPRING = { type: "spring", stiffness: 200, damping: 22 } as const;

export interface FloatingToolWindowProps {
  open: boolean;
  /** Local-storage key of the window's layout, also the window's name for stacking. */
  storageKey: string;
  /** The place of a window never moved, for the application window's size and the text size (1 at 16 px). */
  defaultLayout: (viewport: Viewport, textScale: number) => ToolLayout;
  /** After the application window is resized: store the clamped layout always, or only when it moved. */
  storeAfterViewportResize: "always" | "whenChanged";
  /** Plays the opening movement backwards on closing; otherwise the window goes at once. */
  animateClose: boolean;
  enableResizing?: RndProps["enableResizing"];
  className: string;
  title: string;
  icon: ReactNode;
  onClose: () => void;
  children: ReactNode;
}

/** A floating tool window; nothing while closed. */
export function FloatingToolWindow(props: FloatingToolWindowProps) {
  const { open, animateClose } = props;
  // Closing gives the focus back to what had it when the window opened (its toggle button), when
  // the focus was in the window or nowhere: a keyboard user is not dropped at the top of the page.
  useEffect(() => {
    if (!open) return;
    const opener = document.activeElement;
    return () => {
      const active = document.activeElement;
      const lost = !active || active === document.body || !active.isConnected || active.closest(".tool-window") !== null;
      if (lost && opener instanceof HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
    };
  }, [open]);
  const frame = open ? <ToolFrame key="frame" {...props} /> : null;
  return <LazyMotion features={domAnimation}>{animateClose ? <AnimatePresence>{frame}</AnimatePresence> : frame}</LazyMotion>;
}

function ToolFrame({
  storageKey,
  defaultLayout,
  storeAfterViewportResize,
  animateClose,
  enableResizing,
  className,
  title,
  icon,
  onClose,
  children,
}: FloatingToolWindowProps) {
  const [layout, setLayout] = useState<ToolLayout>(() => {
    const size = viewport();
    const stored = restoreToolLayout(safeLocalStorage()?.getItem(storageKey) ?? null, defaultLayout(size, textScale()));
    return clampToolLayout(stored, size);
  });

  const current = useRef(layout);
  const place = useCallback(
    (next: ToolLayout, store: boolean) => {
      if (store) storeLayout(storageKey, next);
      if (sameToolLayout(current.current, next)) return;
      current.current = next;
      setLayout(next);
    },
    [storageKey],
  );

  // The starting layout, clamped, is stored at once; a newly opened window comes to the front.
  useEffect(() => {
    storeLayout(storageKey, current.current);
    bringToFront(storageKey);
  }, [storageKey]);

  useEffect(() => {
    const onResize = () => {
      const clamped = clampToolLayout(current.current, viewport());
      place(clamped, storeAfterViewportResize === "always" || !sameToolLayout(current.current, clamped));
    };
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, [place, storeAfterViewportResize]);

  const inFront = useSyncExternalStore(subscribeStack, () => frontTool === storageKey);
  const toFront = useCallback(() => bringToFront(storageKey), [storageKey]);

  const onDragStop: RndProps["onDragStop"] = (_event, data) => place({ ...current.current, x: data.x, y: data.y }, true);
  const onResizeStop: RndProps["onResizeStop"] = (_event, _direction, element, _delta, position) =>
    place({ x: position.x, y: position.y, width: element.style.width, height: element.style.height }, true);

  return (
    <div className="tool-layer" style={{ zIndex: inFront ? 51 : 50 }}>
      <Rnd
        className="tool-frame"
        position={{ x: layout.x, y: layout.y }}
        size={{ width: layout.width, height: layout.height }}
        bounds="window"
        dragHandleClassName="tool-handle"
        cancel=".tool-close"
        enableResizing={enableResizing}
        onDragStop={onDragStop}
        onResizeStop={onResizeStop}
        onMouseDown={toFront}
      >
        <m.section
          className={`tool-window ${className}`}
          aria-label={title}
          tabIndex={-1}
          initial={OPENING}
          animate={OPEN}
          exit={animateClose ? OPENING : undefined}
          transition={SPRING}
          onFocus={toFront}
        >
          <header className="tool-handle">
            <MoveIcon />
            {icon}
            <span className="tool-title">{title}</span>
            <button type="button" className="tool-close" aria-label={`Close ${title} window`} onClick={onClose}>
              <CloseToolIcon />
            </button>
          </header>
          {children}
        </m.section>
      </Rnd>
    </div>
  );
}
