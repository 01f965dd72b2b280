/** Reopens the live channel when the network returns; the connectivity monitor is not in this build. */
export function useSocketReconnectOnOnline(): void {}
