// The GraphQL client itself: the response cache and the transport link. It is the heaviest code
// of the page and the sign-in screen draws without it, so `client.ts` fetches this module on first
// need (or just after the first screen has been drawn) instead of the page's first script.
import { ApolloClient, InMemoryCache } from "@apollo/client";
import { GRAPHQL_ENDPOINT } from "../../config";
import { readToken } from "../../store/persistence";
import { createTransportLink } from "./transportLink";

export type GraphQLClient = ApolloClient;

/** Creates the GraphQL client with its response cache, posting to `endpoint`. */
export function createGraphQLClient(endpoint: string = GRAPHQL_ENDPOINT, fetchImpl?: typeof fetch): GraphQLClient {
  return new ApolloClient({
    link: createTransportLink({ endpoint, readToken: () => readToken(), fetch: fetchImpl }),
    cache: new InMemoryCache(),
    dataMasking: false,
  });
}
