import {
  ApolloClient,
  InMemoryCache,
  type DocumentNode,
  type ErrorPolicy,
  type FetchPolicy,
  type OperationVariables,
} from "@apollo/client";
import { GRAPHQL_ENDPOINT } from "../../config";
import { readToken, removeStored, STORAGE_KEYS } from "../../store/persistence";
import { OperationError, toOperationError, type GraphQLErrorLike } from "../../helpers/graphqlErrors";
import { createTransportLink } from "./transportLink";

export type GraphQLClient = ApolloClient;

/** Creates the GraphQL client with its response cache, posting to `endpoint`. */
export function createGraphQLClient(
  endpoint: string = GRAPHQL_ENDPOINT,
  fetchImpl?: typeof fetch,
): GraphQLClient {
  return new ApolloClient({
    link: createTransportLink({ endpoint, readToken: () => readToken(), fetch: fetchImpl }),
    cache: new InMemoryCache(),
    dataMasking: false,
  });
}

let sharedClient: GraphQLClient | null = null;

/** The page's one client, created at start-up. */
export function getGraphQLClient(): GraphQLClient {
  if (!sharedClient) sharedClient = createGraphQLClient();
  return sharedClient;
}

/** Replaces the page's client (start-up, and tests that point it at a test server). */
export function setGraphQLClient(client: GraphQLClient): void {
  sharedClient = client;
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
  client: GraphQLClient = getGraphQLClient(),
): Promise<OperationOutcome<T>> {
  try {
    const result = await client.query<T & Record<string, unknown>>({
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
  client: GraphQLClient = getGraphQLClient(),
): Promise<OperationOutcome<T>> {
  try {
    const result = await client.mutate<T & Record<string, unknown>>({ mutation: document, variables, errorPolicy });
    return outcome<T>(result.data as T | undefined, result.error);
  } catch (error) {
    return { data: undefined, error: toOperationError(error) };
  }
}

function outcome<T>(data: T | undefined | null, error: unknown): OperationOutcome<T> {
  return { data: data ?? undefined, error: error ? toOperationError(error) : null };
}

export type { GraphQLErrorLike };

/** Empties the response cache without fetching anything again; failures go to the console. */
export async function resetResponseCache(client: GraphQLClient = getGraphQLClient()): Promise<void> {
  try {
    await client.clearStore();
  } catch (error) {
    console.error("Error resetting the cache:", error);
  }
}

/** Forgets the bearer token and empties the response cache. */
export function handleLogout(client: GraphQLClient = getGraphQLClient()): Promise<void> {
  removeStored([STORAGE_KEYS.token]);
  return resetResponseCache(client);
}
