import { Suspense, useState, type ComponentType, type ReactNode } from "react";
import "../../styles/ui/tools/ToolToggle.css";

export interface ToolWindowProps {
  open: boolean;
  onClose: () => void;
}

/**
 * A pill button in the exam screen's header that opens and closes a tool window. The window (a
 * lazy view) is fetched the first time it opens and then stays mounted, drawing nothing while
 * closed, so what the tool holds lasts as long as the exam screen.
 */
export function ToolToggle({
  name,
  icon,
  Window,
}: {
  name: string;
  icon: ReactNode;
  Window: ComponentType<ToolWindowProps>;
}) {
  const [open, setOpen] = useState(false);
  const [opened, setOpened] = useState(false);
  const toggle = () => {
    setOpened(true);
    setOpen((o) => !o);
  };
  return (
    <>
      <button type="button" className="tool-toggle" aria-expanded={open} onClick={toggle}>
        {icon}
        <span>{open ? `Close ${name}` : `Open ${name}`}</span>
      </button>
      {opened && (
        <Suspense fallback={null}>
          <Window open={open} onClose={() => setOpen(false)} />
        </Suspense>
      )}
    </>
  );
}
