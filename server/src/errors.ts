import { GraphQLError } from "graphql";

/**
 * Expected refusals. The code decides how the client treats the failure (shown and never
 * retried), and the message is shown to the student as written, so it must read well.
 */
export type ErrorCode = "FORBIDDEN" | "BAD_USER_INPUT" | "NOT_FOUND" | "UNAUTHENTICATED" | "CONFLICT";

export function refusal(code: ErrorCode, message: string, extensions: Record<string, unknown> = {}): GraphQLError {
  return new GraphQLError(message, { extensions: { code, ...extensions } });
}

export const forbidden = (message: string, extensions?: Record<string, unknown>) =>
  refusal("FORBIDDEN", message, extensions);
export const badInput = (message: string) => refusal("BAD_USER_INPUT", message);
export const notFound = (message: string) => refusal("NOT_FOUND", message);
export const unauthenticated = (message: string) => refusal("UNAUTHENTICATED", message);
export const conflict = (message: string) => refusal("CONFLICT", message);
