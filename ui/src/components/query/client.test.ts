import { gql } from "@apollo/client";
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { isPermanentGraphQLError } from "../../helpers/graphqlErrors";
import { resetResponseCache, runMutation, runQuery } from "./client";
import { createGraphQLClient } from "./graphqlClient";

interface Seen {
  headers: IncomingMessage["headers"];
  body: { operationName: string; variables: unknown; query: string };
}

// A real HTTP peer on loopback whose answer each test sets.
let server: Server;
let endpoint = "";
let seen: Seen[] = [];
let answer: { status: number; body: string } = { status: 200, body: "{}" };

beforeAll(async () => {
  server = createServer((req, res) => {
    let text = "";
    req.on("data", (chunk: Buffer) => (text += chunk.toString()));
    req.on("end", () => {
      seen.push({ headers: req.headers, body: JSON.parse(text) });
      res.writeHead(answer.status, { "content-type": "application/json" });
      res.end(answer.body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  endpoint = `http://127.0.0.1:${(server.address() as AddressInfo).port}/graphql`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));
beforeEach(() => {
  seen = [];
  localStorage.clear();
  answer = { status: 200, body: JSON.stringify({ data: { exam: { id: "e1", name: "Physics" } } }) };
});

const EXAM = gql`
  query exam($id: ID!) {
    exam(id: $id) {
      id
      name
    }
  }
`;

const SAVE = gql`
  mutation saveExamSession($input: SaveExamSessionInput!) {
    saveExamSession(input: $input) {
      success
    }
  }
`;

const client = () => createGraphQLClient(endpoint, fetch);

describe("requests", () => {
  it("sends the document as written, with an empty authorization until a token is stored", async () => {
    const c = client();
    await runQuery(EXAM, { variables: { id: "e1" }, fetchPolicy: "network-only" }, c);
    localStorage.setItem("token", "abc");
    await runQuery(EXAM, { variables: { id: "e1" }, fetchPolicy: "network-only" }, c);

    expect(seen.map((s) => s.headers.authorization)).toEqual(["", "Bearer abc"]);
    expect(seen[0].headers.accept).toBe("*/*");
    expect(seen[0].headers["content-type"]).toBe("application/json");
    expect(seen[0].headers.cookie).toBeUndefined();
    expect(Object.keys(seen[0].body).sort()).toEqual(["operationName", "query", "variables"]);
    expect(seen[0].body.operationName).toBe("exam");
    expect(seen[0].body.variables).toEqual({ id: "e1" });
    expect(seen[0].body.query).not.toContain("__typename");
  });

  it("answers a repeated cache-first query from the cache until the cache is reset", async () => {
    const c = client();
    const first = await runQuery<{ exam: { name: string } }>(EXAM, { variables: { id: "e1" } }, c);
    const second = await runQuery<{ exam: { name: string } }>(EXAM, { variables: { id: "e1" } }, c);
    expect([first.data?.exam.name, second.data?.exam.name]).toEqual(["Physics", "Physics"]);
    expect(seen).toHaveLength(1);
    await resetResponseCache(c);
    await runQuery(EXAM, { variables: { id: "e1" } }, c);
    expect(seen).toHaveLength(2);
  });
});

describe("failures", () => {
  it.each([
    ["status 502", { status: 502, body: "Bad gateway" }, "Response not successful: Received status code 502", false],
    ["a body that is not JSON", { status: 200, body: "<html>" }, /JSON/, false],
    [
      "a permanent first error",
      { status: 200, body: JSON.stringify({ errors: [{ message: "Session expired", extensions: { code: "UNAUTHENTICATED" } }] }) },
      "Session expired",
      true,
    ],
    [
      "a permanent code only in a later error",
      {
        status: 200,
        body: JSON.stringify({
          errors: [
            { message: "Internal", extensions: { code: "INTERNAL_SERVER_ERROR" } },
            { message: "No access", extensions: { code: "FORBIDDEN" } },
          ],
        }),
      },
      "Internal\nNo access",
      false,
    ],
    ["an error without a message", { status: 200, body: JSON.stringify({ errors: [{}] }) }, "Error message not found.", false],
  ] as const)("%s", async (_name, reply, message, permanent) => {
    answer = { ...reply };
    const { data, error } = await runMutation(SAVE, { variables: { input: {} } }, client());
    expect(data).toBeUndefined();
    expect(error).not.toBeNull();
    if (typeof message === "string") expect(error?.message).toBe(message);
    else expect(error?.message).toMatch(message);
    expect(isPermanentGraphQLError(error)).toBe(permanent);
  });

  it("a request that cannot be made is a transient transport failure", async () => {
    const c = createGraphQLClient("http://127.0.0.1:9/graphql", fetch);
    const { error } = await runMutation(SAVE, { variables: { input: {} } }, c);
    expect(error?.graphQLErrors).toEqual([]);
    expect(error?.networkError).toBeInstanceOf(Error);
    expect(error?.message).toBe(error?.networkError?.message);
    expect(isPermanentGraphQLError(error)).toBe(false);
  });

  it("under the error policy all, data and errors both arrive", async () => {
    answer = {
      status: 200,
      body: JSON.stringify({
        data: { exam: null },
        errors: [{ message: "Wrong password", extensions: { code: "BAD_USER_INPUT" } }],
      }),
    };
    const { data, error } = await runQuery<{ exam: null }>(
      EXAM,
      { variables: { id: "x" }, errorPolicy: "all", fetchPolicy: "network-only" },
      client(),
    );
    expect(data).toEqual({ exam: null });
    expect(error?.message).toBe("Wrong password");
    expect(isPermanentGraphQLError(error)).toBe(true);
  });
});
