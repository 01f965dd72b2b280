import "../styles/ScreenPlaceholder.css";

/** Stands where a screen is not built yet, so its route and guard can already be used. */
export function ScreenPlaceholder({ title }: { title: string }) {
  return (
    <main className="screen-placeholder" data-screen={title} data-placeholder>
      <h1>{title}</h1>
      <p>This screen is not available in this build yet.</p>
    </main>
  );
}
