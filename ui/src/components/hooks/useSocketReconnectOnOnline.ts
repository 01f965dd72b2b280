// The reconnect-on-online watcher, mounted once at the application root for the page's life.
import { useEffect, useRef } from "react";
import { getLiveChannel, type LiveSocket } from "../query/liveChannel";
import { useInternetStatus, type InternetProbeOptions } from "./useInternetStatus";

export interface ReconnectOnOnlineOptions extends InternetProbeOptions {
  socket?: LiveSocket;
  pollIntervalMs?: number;
}

/**
 * Reopens the live channel when the connectivity monitor's answer turns from offline to online and
 * the channel is not open. The channel's own reconnection stops after five attempts, and nothing
 * else reopens it; opening it here gives it a fresh set of attempts. Returns the monitor's answer.
 */
export function useSocketReconnectOnOnline({ socket = getLiveChannel(), pollIntervalMs, ...probes }: ReconnectOnOnlineOptions = {}): boolean {
  const online = useInternetStatus(pollIntervalMs, probes);
  const previous = useRef(online);
  useEffect(() => {
    const wasOnline = previous.current;
    previous.current = online;
    if (!wasOnline && online && !socket.connected) socket.connect();
  }, [online, socket]);
  return online;
}
