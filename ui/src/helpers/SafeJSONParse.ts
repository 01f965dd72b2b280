/**
 * Reads a JSON value stored under `key`. A missing key gives `fallback`; a value that does not
 * parse is removed and gives `fallback`. Never throws, so stored data cannot stop start-up.
 * `accept` may reject a parsed value of the wrong shape (treated like an unparsable one).
 */
export function SafeJSONParse<T>(
  key: string,
  fallback: T,
  accept: (value: unknown) => boolean = () => true,
  storage: Storage | undefined = safeLocalStorage(),
): T {
  if (!storage) return fallback;
  let text: string | null;
  try {
    text = storage.getItem(key);
  } catch {
    return fallback;
  }
  if (text === null) return fallback;
  try {
    const value: unknown = JSON.parse(text);
    if (accept(value)) return value as T;
  } catch {
    // fall through: unreadable
  }
  try {
    storage.removeItem(key);
  } catch {
    // A storage that refuses removal still yields the fallback.
  }
  return fallback;
}

/** The page's local storage, or undefined where the web view denies access to it. */
export function safeLocalStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}
