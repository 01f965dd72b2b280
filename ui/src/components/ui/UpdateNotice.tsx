/** Offers a newer release of the desktop client; update checks are not in this build. */
export function UpdateNotice() {
  return null;
}
