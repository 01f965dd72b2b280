import type { DownloadEvent, UpdateRecord } from "./hostBridge";

/** Six hours between background checks: school computers keep the client open for days. */
export const RECHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;

export type UpdateStatus = "idle" | "available" | "downloading" | "ready";

export interface UpdateNoticeState {
  status: UpdateStatus;
  update: UpdateRecord | null;
  /** Whole per cent, 0 to 100. */
  progress: number;
  /** Bytes received so far. */
  downloaded: number;
  /** Announced size in bytes; 0 when none was announced. */
  total: number;
  /** The version last offered in this page's life; finding it again changes nothing. */
  handledVersion: string | null;
}

export const initialUpdateNoticeState: UpdateNoticeState = {
  status: "idle",
  update: null,
  progress: 0,
  downloaded: 0,
  total: 0,
  handledVersion: null,
};

export type UpdateNoticeAction =
  | { type: "updateFound"; update: UpdateRecord }
  | { type: "downloadStarted" }
  | { type: "downloadEvent"; event: DownloadEvent }
  | { type: "downloadCompleted" }
  | { type: "downloadFailed" }
  | { type: "dismissed" };

/** The notice's state after one action; pure, so every transition can be tested by table. */
export function updateNoticeReducer(state: UpdateNoticeState, action: UpdateNoticeAction): UpdateNoticeState {
  switch (action.type) {
    case "updateFound":
      // An offered release (dismissed, or being downloaded) is not offered again this page life.
      if (action.update.version === state.handledVersion) return state;
      return { ...state, status: "available", update: action.update, handledVersion: action.update.version };
    case "downloadStarted":
      if (!state.update) return state;
      return { ...state, status: "downloading", downloaded: 0, total: 0 };
    case "downloadEvent":
      return updateNoticeProgress(state, action.event);
    case "downloadCompleted":
      return { ...state, status: "ready" };
    case "downloadFailed":
      return { ...state, status: "available", progress: 0 };
    case "dismissed":
      return { ...state, status: "idle" };
    default:
      return exhaustive(action);
  }
}

/**
 * Applies one download event: "Started" sets the total (0 when unannounced); "Progress" adds to
 * the bytes received and, with a known total, sets the rounded percentage (at most 100);
 * "Finished" sets 100. Without a total the bar stays where it was until "Finished".
 */
export function updateNoticeProgress(state: UpdateNoticeState, event: DownloadEvent): UpdateNoticeState {
  switch (event.event) {
    case "Started":
      return { ...state, total: event.data.contentLength ?? 0 };
    case "Progress": {
      const downloaded = state.downloaded + event.data.chunkLength;
      const progress = state.total > 0 ? Math.min(100, Math.round((downloaded / state.total) * 100)) : state.progress;
      return { ...state, downloaded, progress };
    }
    case "Finished":
      return { ...state, progress: 100 };
    default:
      return exhaustive(event);
  }
}

function exhaustive(value: never): never {
  throw new Error(`Unexpected value: ${JSON.stringify(value)}`);
}
