import { createHash, timingSafeEqual } from "node:crypto";

/** Shortest admin token accepted at start-up: anything shorter is guessable over the network. */
export const MIN_ADMIN_TOKEN_CHARS = 16;

// Compared as digests so that neither the length nor the content of the token leaks through timing.
export function adminTokenMatches(token: string, adminToken: string): boolean {
  const digest = (s: string) => createHash("sha256").update(s).digest();
  return timingSafeEqual(digest(token), digest(adminToken));
}
