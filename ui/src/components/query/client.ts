// How screens talk to the exam server: `runQuery` and `runMutation` with the page's one GraphQL
// client. The client's code (`graphqlClient.ts`) is not part of the page's first script: it is
// fetched on the first operation, or earlier by `preloadGraphQLClient` once the first screen shows.
import type { DocumentNode, ErrorPolicy, FetchPolicy, OperationVariables } from "@apollo/client";
import { removeStored, STORAGE_KEYS } from "../../store/persistence";
import { OperationError, toOperationError, type GraphQLErrorLike } from "../../helpers/graphqlErrors";
import type { GraphQLClient } from "./graphqlClient";

export type { GraphQLClient };

let sharedClient: GraphQLClient | null = null;
let loadingClient: Promise<GraphQLClient> | null = null;

/** The page's one client, its code fetched on the first call; later calls get the same client. */
export function getGraphQLClient(): Promise<GraphQLClient> {
  if (sharedClient) return Promise.resolve(sharedClient);
  loadingClient ??= import("./graphqlClient").then(
    ({ createGraphQLClient }) => (sharedClient ??= createGraphQLClient()),
    (error: unknown) => {
      // A failed fetch of the code is not remembered: the next operation asks for it again.
      loadingClient = null;
      throw error;
    },
  );
  return loadingClient;
}

/** The page's client if it has been made, else null (its code not fetched yet: nothing cached). */
export function madeGraphQLClient(): GraphQLClient | null {
  return sharedClient;
}

/** Starts fetching the client's code without waiting for it; a failure waits for the next operation. */
export function preloadGraphQLClient(): void {
  getGraphQLClient().catch(() => {});
}

/** Replaces the page's client (tests that point it at a test server). */
export function setGraphQLClient(client: GraphQLClient): void {
  sharedClient = client;
}

/**
 * The client to use: the one given, the page's own once made (no wait, so an operation leaves in
 * the same turn as before the client's code was split off), or the page's own once fetched.
 */
function clientFor(client: GraphQLClient | undefined): GraphQLClient | Promise<GraphQLClient> {
  return client ?? sharedClient ?? getGraphQLClient();
}

export interface OperationOutcome<T> {
  data: T | undefined;
  /** Null on success. Under the error policy "all" `data` may be present beside it. */
  error: OperationError | null;
}

export interface QueryOptions {
  variables?: OperationVariables;
  fetchPolicy?: Extract<FetchPolicy, "cache-first" | "network-only">;
  errorPolicy?: Extract<ErrorPolicy, "none" | "all">;
}

/** Runs a query; every failure comes back as the operation error, never as a throw. */
export async function runQuery<T>(
  document: DocumentNode,
  { variables, fetchPolicy = "cache-first", errorPolicy = "none" }: QueryOptions = {},
  client?: GraphQLClient,
): Promise<OperationOutcome<T>> {
  try {
    const ready = clientFor(client);
    const result = await (ready instanceof Promise ? await ready : ready).query<T & Record<string, unknown>>({
      query: document,
      variables,
      fetchPolicy,
      errorPolicy,
    });
    return outcome<T>(result.data as T | undefined, result.error);
  } catch (error) {
    return { data: undefined, error: toOperationError(error) };
  }
}

/** Runs a mutation (always sent); every failure comes back as the operation error. */
export async function runMutation<T>(
  document: DocumentNode,
  { variables, errorPolicy = "none" }: Omit<QueryOptions, "fetchPolicy"> = {},
  client?: GraphQLClient,
): Promise<OperationOutcome<T>> {
  try {
    const ready = clientFor(client);
    const result = await (ready instanceof Promise ? await ready : ready).mutate<T & Record<string, unknown>>({ mutation: document, variables, errorPolicy });
    return outcome<T>(result.data as T | undefined, result.error);
  } catch (error) {
    return { data: undefined, error: toOperationError(error) };
  }
}

function outcome<T>(data: T | undefined | null, error: unknown): OperationOutcome<T> {
  return { data: data ?? undefined, error: error ? toOperationError(error) : null };
}

export type { GraphQLErrorLike };

/**
 * The page's client once it exists or is on its way, else null: with no client there is no
 * response cache to touch, and fetching the client's code only to empty it would be waste.
 */
export async function existingGraphQLClient(): Promise<GraphQLClient | null> {
  return sharedClient ?? (loadingClient ? loadingClient.catch(() => null) : null);
}

/** Empties the response cache without fetching anything again; failures go to the console. */
export async function resetResponseCache(client?: GraphQLClient): Promise<void> {
  try {
    await (client ?? (await existingGraphQLClient()))?.clearStore();
  } catch (error) {
    console.error("Error resetting the cache:", error);
  }
}

/** Forgets the bearer token and empties the response cache. */
export function handleLogout(client?: GraphQLClient): Promise<void> {
  removeStored([STORAGE_KEYS.token]);
  return resetResponseCache(client);
}
