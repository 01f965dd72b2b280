// The exam's security rules, apart from the listeners that apply them.

/** The four violation types, sent to the server and shown to the student unchanged. */
export type ViolationType = "tab_switch" | "focus_loss" | "copy_paste" | "exited_fullscreen";

/** The security settings of the exam meta; a missing value counts as off. */
export interface ExamSecurityFlags {
  preventTabSwitch?: boolean | null;
  trackFocusLoss?: boolean | null;
  preventCopyPaste?: boolean | null;
  fullscreenMode?: boolean | null;
}

/** The switches the screen's listeners follow, each strictly on or off. */
export interface SecurityGuards {
  hiding: ViolationType | null;
  copyPaste: boolean;
  fullscreen: boolean;
}

/**
 * The guards `settings` switch on. Hiding the page counts once, as "tab_switch" when that is
 * prevented, else as "focus_loss" when focus loss is tracked, else not at all.
 */
export function securityGuards(settings: ExamSecurityFlags | null | undefined): SecurityGuards {
  const on = (flag: boolean | null | undefined) => flag === true;
  return {
    hiding: on(settings?.preventTabSwitch) ? "tab_switch" : on(settings?.trackFocusLoss) ? "focus_loss" : null,
    copyPaste: on(settings?.preventCopyPaste),
    fullscreen: on(settings?.fullscreenMode),
  };
}

/** The error notice of the `count`-th violation recognised since the screen was entered (from 1). */
export function violationNotice(type: ViolationType, count: number): string {
  return `Security violation detected: ${type}. Violation #${count}`;
}

export const AUTO_SUBMITTED_NOTICE = "Maximum violations reached. Exam auto-submitted.";

/**
 * Who keeps the exam in fullscreen: "page", a browser's element fullscreen the page asks for;
 * "window", the desktop host's own full-screen window.
 */
export type FullscreenKeeper = "page" | "window";

/**
 * Whether a window of `view` size (CSS pixels) covers a screen of `screen` size. A pixel short
 * either way still covers: scaled displays round the two sizes apart.
 */
export function windowCoversScreen(view: { width: number; height: number }, screen: { width: number; height: number }): boolean {
  return view.width >= screen.width - 1 && view.height >= screen.height - 1;
}

/** Ctrl+Shift+I, the developer-tools shortcut, in either letter case. */
export function isDevToolsShortcut(event: Pick<KeyboardEvent, "ctrlKey" | "shiftKey" | "key">): boolean {
  return event.ctrlKey && event.shiftKey && (event.key === "i" || event.key === "I");
}
