import { Component, type ErrorInfo, type ReactNode } from "react";
import "../styles/ErrorBoundary.css";

interface State {
  crashed: boolean;
}

/**
 * Keeps something on screen when drawing a view fails. It sits outside the store and the GraphQL
 * client, so the crash screen needs neither; once shown it stays until the page is reloaded.
 */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { crashed: false };

  static getDerivedStateFromError(): State {
    return { crashed: true };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error("CBT crash caught by ErrorBoundary:", error, info.componentStack);
  }

  override render() {
    if (!this.state.crashed) return this.props.children;
    return <CrashScreen />;
  }
}

export function CrashScreen() {
  return (
    <div className="crash-screen">
      <div className="crash-card" role="alert">
        <h1>Something went wrong</h1>
        <p className="crash-text">
          The app hit an unexpected error and needs to reload. Your exam progress is saved automatically as you go, so
          you won&apos;t lose your answers.
        </p>
        <button type="button" className="crash-reload" onClick={() => window.location.reload()}>
          Reload
        </button>
        <p className="crash-note">
          After reloading, log back in. If you entered an exam code, tick &quot;I&apos;ve already entered this code
          before&quot; to resume exactly where you left off.
        </p>
      </div>
    </div>
  );
}
