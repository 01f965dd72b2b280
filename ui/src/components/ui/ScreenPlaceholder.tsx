import { useNavigate } from "react-router";
import "../styles/ui/ScreenPlaceholder.css";

/**
 * Stands where a screen is not built yet, so its route and guard can already be used. The back
 * step is blocked from the dashboard on, so the screen offers the way back itself.
 */
export function ScreenPlaceholder({ title }: { title: string }) {
  const navigate = useNavigate();
  return (
    <main className="screen-placeholder" data-screen={title} data-placeholder>
      <h1>{title}</h1>
      <p>This screen is not available in this build yet.</p>
      <button type="button" className="screen-placeholder-back" onClick={() => void navigate("/dashboard")}>
        Back to dashboard
      </button>
    </main>
  );
}
