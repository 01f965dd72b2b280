/**
 * The page's side of the desktop host: the marker and bridge its script defines before the UI
 * starts, with typed calls for the native operations the UI uses. Everything the host answers
 * passes through a parser here before the UI relies on it.
 */

/** A channel object as the bridge defines it; passed among an operation's arguments. */
export type HostChannel = object;

export interface HostBridge {
  invoke(operation: string, args?: Record<string, unknown>): Promise<unknown>;
  Channel: new (onmessage: (message: unknown) => void) => HostChannel;
}

interface HostWindow {
  __CBT_HOST__?: unknown;
  __CBT_BRIDGE__?: unknown;
  __CBT_TEST_SETTINGS__?: unknown;
}

/** The host's bridge, or null in a plain browser (no host marker, or no usable bridge). */
export function getHostBridge(scope: HostWindow = globalThis as HostWindow): HostBridge | null {
  if (scope.__CBT_HOST__ !== true) return null;
  const bridge = scope.__CBT_BRIDGE__ as Partial<HostBridge> | undefined;
  if (!bridge || typeof bridge.invoke !== "function" || typeof bridge.Channel !== "function") return null;
  return bridge as HostBridge;
}

/** A release newer than the running client, as the host keeps it under the handle `rid`. */
export interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;
const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);
const isCount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

/**
 * Shorter waits for a test run. Only the window-test build of the host defines them (from its
 * environment), and a browser test through its start script; a student's host never does.
 */
export interface HostTestSettings {
  /** The hand-in's automatic retries, in seconds, in place of the usual schedule. */
  submitRetryDelaysSecs?: readonly number[];
}

const isRetryDelays = (value: unknown): value is number[] =>
  Array.isArray(value) &&
  value.length >= 1 &&
  value.length <= 10 &&
  value.every((secs) => Number.isInteger(secs) && secs >= 1 && secs <= 600);

/** The settings a test run gave; a setting that is not well formed is left out (the usual wait stays). */
export function parseHostTestSettings(value: unknown): HostTestSettings {
  if (!isRecord(value)) return {};
  const settings: HostTestSettings = {};
  if (isRetryDelays(value.submitRetryDelaysSecs)) settings.submitRetryDelaysSecs = [...value.submitRetryDelaysSecs];
  return settings;
}

/** The test run's settings, or none (every wait as usual) outside a test. */
export function getHostTestSettings(scope: HostWindow = globalThis as HostWindow): HostTestSettings {
  return parseHostTestSettings(scope.__CBT_TEST_SETTINGS__);
}

/** The check's answer: null for "no update"; throws on an answer that is neither. */
export function parseUpdateCheckAnswer(value: unknown): UpdateRecord | null {
  if (value === null || value === undefined) return null;
  if (!isRecord(value) || typeof value.rid !== "number" || typeof value.version !== "string" || value.version === "") {
    throw new Error("the host answered the update check with something that is not an update");
  }
  return {
    rid: value.rid,
    currentVersion: textOrNull(value.currentVersion) ?? "",
    version: value.version,
    date: textOrNull(value.date),
    body: textOrNull(value.body),
    rawJson: value.rawJson ?? null,
  };
}

/** One progress event of a download, or null for a message that is not one. */
export function parseDownloadEvent(value: unknown): DownloadEvent | null {
  if (!isRecord(value)) return null;
  const data = isRecord(value.data) ? value.data : {};
  switch (value.event) {
    case "Started":
      return { event: "Started", data: { contentLength: isCount(data.contentLength) ? data.contentLength : null } };
    case "Progress":
      return isCount(data.chunkLength) ? { event: "Progress", data: { chunkLength: data.chunkLength } } : null;
    case "Finished":
      return { event: "Finished" };
    default:
      return null;
  }
}

/** Asks the host for a newer release; resolves null when there is none. */
export async function checkForUpdate(bridge: HostBridge): Promise<UpdateRecord | null> {
  return parseUpdateCheckAnswer(await bridge.invoke("plugin:updater|check"));
}

/**
 * Downloads, verifies and installs the update held under `rid`, reporting each progress event.
 * On a Windows host the promise never settles: the installer takes over and the client closes.
 */
export async function downloadAndInstallUpdate(bridge: HostBridge, rid: number, onEvent: (event: DownloadEvent) => void): Promise<void> {
  const channel = new bridge.Channel((message) => {
    const event = parseDownloadEvent(message);
    if (event) onEvent(event);
  });
  await bridge.invoke("plugin:updater|download_and_install", { rid, onEvent: channel });
}

/** Starts the client again; the page goes with it. */
export async function restartHost(bridge: HostBridge): Promise<void> {
  await bridge.invoke("plugin:process|restart");
}
