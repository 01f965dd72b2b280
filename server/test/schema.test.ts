import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { buildSchema, parse, validate } from "graphql";

const schema = buildSchema(readFileSync(new URL("../src/schema.graphql", import.meta.url), "utf8"));
const clientDocuments = parse(readFileSync(new URL("./fixtures/client-operations.graphql", import.meta.url), "utf8"));

describe("the schema file", () => {
  it("validates every operation the client sends, with its selection set", () => {
    assert.equal(clientDocuments.definitions.length, 20);
    assert.deepEqual(validate(schema, clientDocuments).map((e) => e.message), []);
  });

  it("rejects a misspelt field or input type, so the check above can fail", () => {
    const wrong = [
      "mutation { saveExamSession(input: { sessionId: \"s\", responses: [] }) { sessionID } }",
      "mutation m($input: SaveSessionInput!) { saveExamSession(input: $input) { id } }",
      "query { existingSession(examType: \"t\", student: \"s\") { status attemptNumbers } }",
    ];
    for (const text of wrong) assert.notDeepEqual(validate(schema, parse(text)), [], text);
  });
});
