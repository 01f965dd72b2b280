// How the exam screen knows the student has left fullscreen, which differs with what holds the page.
//
// In a browser the page asks for element fullscreen and counts each exit from it. In the desktop
// host the window itself is full screen from the start and stays so whatever the page does; an
// element fullscreen inside it would add nothing a student can see, yet the engine ends it on
// Escape (a key the page then never receives, so a dialog does not close) and the page would count
// an exit the student never made, with no way to ask again without a click. There the page asks
// for nothing and counts the window no longer covering the screen.
import { windowCoversScreen, type FullscreenKeeper } from "./securityRules";

/** Asks for the whole page in fullscreen; a refusal (no user gesture, or none allowed) is ignored. */
function requestElementFullscreen(): void {
  const root = document.documentElement;
  if (typeof root.requestFullscreen !== "function") return;
  try {
    void root.requestFullscreen().catch(() => {});
  } catch {
    // Engines that throw instead of rejecting: equally ignored.
  }
}

const coversScreen = () =>
  windowCoversScreen({ width: window.innerWidth, height: window.innerHeight }, { width: window.screen.width, height: window.screen.height });

/**
 * Starts watching, as `keeper` says who keeps the page in fullscreen; `onExit` runs once for each
 * exit. Returns the function that stops the watch.
 */
export function watchFullscreen(keeper: FullscreenKeeper, onExit: () => void): () => void {
  switch (keeper) {
    case "page": {
      requestElementFullscreen();
      const onChange = () => {
        if (document.fullscreenElement) return;
        onExit();
        requestElementFullscreen();
      };
      document.addEventListener("fullscreenchange", onChange);
      return () => document.removeEventListener("fullscreenchange", onChange);
    }
    case "window": {
      // Counted on the way out only; covering the screen again re-arms the count.
      let covering = coversScreen();
      const onResize = () => {
        const now = coversScreen();
        if (covering && !now) onExit();
        covering = now;
      };
      window.addEventListener("resize", onResize);
      return () => window.removeEventListener("resize", onResize);
    }
  }
}
