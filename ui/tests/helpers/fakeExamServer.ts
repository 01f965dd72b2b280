import { setGraphQLClient } from "../../src/components/query/client";
import { createGraphQLClient, type GraphQLClient } from "../../src/components/query/graphqlClient";

/** What the fake server answers: a GraphQL body, or a bare HTTP status (a transport failure). */
export type FakeReply = { data?: unknown; errors?: { message: string; extensions?: Record<string, unknown> }[] } | { status: number };

type Handler = (variables: Record<string, unknown>, call: number) => FakeReply | Promise<FakeReply>;

/** A refusal as the exam server words one: `code` in the extensions. */
export const refusal = (code: string, message: string, extensions: Record<string, unknown> = {}): FakeReply => ({
  data: null,
  errors: [{ message, extensions: { code, ...extensions } }],
});

/** The server unreachable behind a proxy: a bare 502. */
export const unreachable: FakeReply = { status: 502 };

/** A reply the test releases when it chooses (a request held on the wire). */
export function heldReply(): { reply: Promise<FakeReply>; release: (reply: FakeReply) => void } {
  let release: (reply: FakeReply) => void = () => {};
  const reply = new Promise<FakeReply>((resolve) => (release = resolve));
  return { reply, release };
}

/**
 * The exam server's side of the wire, by operation name: each handler gets the variables and how
 * many times its operation was asked before. Every request is kept in `calls`. The GraphQL client
 * of the page is pointed at it (a fresh response cache each time).
 */
export function fakeExamServer(handlers: Record<string, Handler>): {
  calls: { operation: string; variables: Record<string, unknown> }[];
  named: (operation: string) => Record<string, unknown>[];
  client: GraphQLClient;
} {
  const calls: { operation: string; variables: Record<string, unknown> }[] = [];
  const fetchImpl = async (_url: RequestInfo | URL, init?: RequestInit) => {
    const body = JSON.parse(String(init?.body)) as { operationName: string; variables?: Record<string, unknown> };
    const call = calls.filter((c) => c.operation === body.operationName).length;
    calls.push({ operation: body.operationName, variables: body.variables ?? {} });
    const handler = handlers[body.operationName];
    const reply = handler ? await handler(body.variables ?? {}, call) : refusal("NOT_FOUND", `no handler for ${body.operationName}`);
    if ("status" in reply) return new Response("{}", { status: reply.status });
    return new Response(JSON.stringify(reply), { headers: { "content-type": "application/json" } });
  };
  const client = createGraphQLClient("http://exam.test/graphql", fetchImpl as typeof fetch);
  setGraphQLClient(client);
  return {
    calls,
    named: (operation) => calls.filter((c) => c.operation === operation).map((c) => c.variables),
    client,
  };
}
