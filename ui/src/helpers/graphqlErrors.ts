import { CombinedGraphQLErrors } from "@apollo/client";

/** A GraphQL error as the server sends it. */
export interface GraphQLErrorLike {
  message?: string;
  extensions?: { code?: unknown; [field: string]: unknown };
  [field: string]: unknown;
}

const MISSING_MESSAGE = "Error message not found.";

/**
 * The one failure shape every operation reports: the answer's GraphQL errors in order (empty for a
 * transport failure), the transport failure, and all their messages joined by line breaks.
 */
export class OperationError extends Error {
  override name = "OperationError";
  readonly graphQLErrors: readonly GraphQLErrorLike[];
  readonly networkError: Error | null;
  /** The code of the first GraphQL error, if any. */
  readonly code: string | undefined;

  constructor(graphQLErrors: readonly GraphQLErrorLike[], networkError: Error | null) {
    const messages = graphQLErrors.map((e) => (e.message ? e.message : MISSING_MESSAGE));
    if (networkError) messages.push(networkError.message || MISSING_MESSAGE);
    super(messages.join("\n"));
    this.graphQLErrors = graphQLErrors;
    this.networkError = networkError;
    const code = graphQLErrors[0]?.extensions?.code;
    this.code = typeof code === "string" ? code : undefined;
  }
}

/** Turns whatever a GraphQL call failed with into the operation error. */
export function toOperationError(error: unknown): OperationError {
  if (error instanceof OperationError) return error;
  if (CombinedGraphQLErrors.is(error)) {
    return new OperationError(error.errors as readonly GraphQLErrorLike[], null);
  }
  if (error instanceof Error) return new OperationError([], error);
  return new OperationError([], new Error(String(error)));
}

/** Codes that mean the server refused for good: shown, never retried automatically. */
export const PERMANENT_ERROR_CODES: ReadonlySet<string> = new Set([
  "FORBIDDEN",
  "BAD_USER_INPUT",
  "NOT_FOUND",
  "UNAUTHENTICATED",
  "CONFLICT",
]);

/**
 * True exactly when the first GraphQL error carries a permanent code. Later errors are not looked
 * at; transport failures and unknown codes are transient.
 */
export function isPermanentGraphQLError(error: unknown): boolean {
  const code = toOperationError(error).code;
  return code !== undefined && PERMANENT_ERROR_CODES.has(code);
}

/** The messages the server wrote into its GraphQL errors, joined by line breaks; "" when none. */
export function serverMessage(error: OperationError): string {
  return error.graphQLErrors
    .map((e) => e.message)
    .filter((m): m is string => typeof m === "string" && m !== "")
    .join("\n");
}
