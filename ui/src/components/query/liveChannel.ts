import { io, type Socket } from "socket.io-client";
import { LIVE_SERVER_URL } from "../../config";

/**
 * Settings of the one live connection. Reconnection gives up after five attempts; the delay starts
 * at 2 s, doubles, is varied by up to half its value, and never exceeds 5 s.
 */
export const LIVE_CHANNEL_OPTIONS = {
  path: "/socket-io",
  withCredentials: true,
  autoConnect: true,
  reconnection: true,
  reconnectionAttempts: 5,
  reconnectionDelay: 2000,
  reconnectionDelayMax: 5000,
  randomizationFactor: 0.5,
  timeout: 20000,
} as const;

let channel: Socket | null = null;

/** Creates the page's single live connection (once) and starts connecting at once. */
export function createLiveChannel(url: string = LIVE_SERVER_URL): Socket {
  if (!channel) channel = io(url, LIVE_CHANNEL_OPTIONS);
  return channel;
}

/** The page's live connection; created on first use if start-up has not made it yet. */
export function getLiveChannel(): Socket {
  return createLiveChannel();
}
