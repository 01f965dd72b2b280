import { ApolloLink } from "@apollo/client";
import { Kind, print, visit, type DocumentNode } from "graphql";
import { Observable } from "rxjs";

/** A failure before any GraphQL answer: no answer, a bad HTTP status, or a body that is not JSON. */
export class TransportError extends Error {
  override name = "TransportError";
  constructor(
    message: string,
    readonly statusCode?: number,
  ) {
    super(message);
  }
}

/**
 * The response cache asks for `__typename` in every selection; the server gets the documents as
 * written, so those fields are taken out again before sending.
 */
export function stripTypename(document: DocumentNode): DocumentNode {
  return visit(document, {
    [Kind.FIELD]: (node) => (node.name.value === "__typename" && !node.alias ? null : undefined),
  });
}

export interface TransportOptions {
  endpoint: string;
  /** Read on every request, so a new or removed token applies to the very next one. */
  readToken: () => string;
  fetch?: typeof fetch;
}

/**
 * Sends each operation as one POST: no time-out, retry or queue of its own. A status of 300 or
 * more and a body that is not JSON are transport failures; a failed request keeps the web view's
 * own error.
 */
export function createTransportLink({ endpoint, readToken, fetch: fetchImpl }: TransportOptions): ApolloLink {
  return new ApolloLink(
    (operation) =>
      new Observable((observer) => {
        const token = readToken();
        const body = JSON.stringify({
          operationName: operation.operationName ?? null,
          variables: operation.variables ?? {},
          query: print(stripTypename(operation.query)),
        });
        (fetchImpl ?? fetch)(endpoint, {
          method: "POST",
          headers: {
            accept: "*/*",
            "content-type": "application/json",
            authorization: token ? `Bearer ${token}` : "",
          },
          body,
          credentials: "omit",
        })
          .then(async (response) => {
            const text = await response.text();
            if (response.status >= 300) {
              throw new TransportError(
                `Response not successful: Received status code ${response.status}`,
                response.status,
              );
            }
            let parsed: unknown;
            try {
              parsed = JSON.parse(text);
            } catch (error) {
              throw new TransportError(error instanceof Error ? error.message : String(error), response.status);
            }
            observer.next(parsed as ApolloLink.Result);
            observer.complete();
          })
          .catch((error: unknown) => observer.error(error));
      }),
  );
}
