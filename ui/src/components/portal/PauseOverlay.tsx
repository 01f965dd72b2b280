import { useEffect, useRef, useState } from "react";
import { useLocation } from "react-router";
import { useAppSelector } from "../../store/Store";
import { useModalFocus } from "../hooks/useModalFocus";
import "../styles/portal/PauseOverlay.css";
import { WarningIcon } from "../ui/icons";

/** How long the leaving animation runs before the overlay is removed. */
export const PAUSE_EXIT_MS = 400;

type Phase = "hidden" | "shown" | "exiting";

/** True when the address has a path segment "exam", i.e. on the exam screen. */
export function isExamPath(pathname: string): boolean {
  return pathname.split("/").includes("exam");
}

/** Shown over everything while an invigilator has paused the exam, only on the exam screen. */
export function PauseOverlay() {
  const paused = useAppSelector((state) => state.exam.paused);
  const { pathname } = useLocation();
  const visible = paused && isExamPath(pathname);
  const [phase, setPhase] = useState<Phase>(visible ? "shown" : "hidden");

  // Follow `visible` during render: show at once, or start leaving if currently shown.
  if (visible && phase !== "shown") setPhase("shown");
  if (!visible && phase === "shown") setPhase("exiting");

  useEffect(() => {
    if (phase !== "exiting") return;
    const timer = window.setTimeout(() => setPhase("hidden"), PAUSE_EXIT_MS);
    return () => window.clearTimeout(timer);
  }, [phase]);

  if (phase === "hidden") return null;
  return <PauseCard leaving={phase === "exiting"} />;
}

/** The veil and its card; it holds the focus while shown, since nothing behind it may be used. */
function PauseCard({ leaving }: { leaving: boolean }) {
  const veil = useRef<HTMLDivElement>(null);
  const keepFocus = useModalFocus(veil);
  return (
    <div
      className={`pause-veil${leaving ? " pause-leaving" : ""}`}
      role="dialog"
      aria-modal="true"
      aria-labelledby="pause-title"
      aria-describedby="pause-text"
      tabIndex={-1}
      ref={veil}
      onKeyDown={keepFocus}
    >
      <div className="pause-card">
        <WarningIcon className="pause-icon" />
        <div className="pause-text">
          <h2 id="pause-title">Assessment Paused</h2>
          <p id="pause-text">This assessment has been paused. Please contact your school administrator for more information.</p>
        </div>
      </div>
    </div>
  );
}
