import { useEffect, useLayoutEffect } from "react";
import { useLocation, useNavigate, type NavigateFunction } from "react-router";

// The address the router shows now, and its navigate, kept by `BackStepTracker` at the root. When
// a back step fires, the router has not yet drawn the address stepped to, so this still holds the
// address the student was on.
let currentAddress = "/";
let rootNavigate: NavigateFunction | null = null;

/** Mounted once inside the router: remembers the shown address for the back-step handler. */
export function BackStepTracker() {
  const location = useLocation();
  const navigate = useNavigate();
  useLayoutEffect(() => {
    currentAddress = location.pathname + location.search + location.hash;
    rootNavigate = navigate;
  }, [location, navigate]);
  return null;
}

function stepForwardAgain(): void {
  if (rootNavigate) rootNavigate(currentAddress);
  else window.history.pushState(null, "", currentAddress);
}

/**
 * Keeps a back step from leaving the screen: each time the screen is drawn it adds a history entry
 * for the current address and sets the page's one back-step handler to add the current address
 * again. The handler is never cleared, so back stays blocked for the rest of the page's life.
 */
export function lockBackStep(): void {
  window.history.pushState(window.history.state, "", window.location.href);
  window.onpopstate = stepForwardAgain;
}

/** Used by the dashboard, briefing, exam and result screens. */
export function useBackStepLock(): void {
  useEffect(() => {
    lockBackStep();
  });
}
