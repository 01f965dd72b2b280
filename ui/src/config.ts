declare const __CBT_EXAM_SERVER_URL__: string;
declare const __CBT_LIVE_SERVER_URL__: string;
declare const __CBT_PROBE_PRIMARY_URL__: string;
declare const __CBT_PROBE_FALLBACK_URL__: string;

/** Exam server base address, fixed when the UI is built. */
export const EXAM_SERVER_URL: string = __CBT_EXAM_SERVER_URL__;
/** GraphQL endpoint: the exam server base address + "/graphql". */
export const GRAPHQL_ENDPOINT = `${EXAM_SERVER_URL.replace(/\/+$/, "")}/graphql`;
/** Live-session service base address (Socket.IO under the path "/socket-io"). */
export const LIVE_SERVER_URL: string = __CBT_LIVE_SERVER_URL__;
export const PROBE_PRIMARY_URL: string = __CBT_PROBE_PRIMARY_URL__;
export const PROBE_FALLBACK_URL: string = __CBT_PROBE_FALLBACK_URL__;
