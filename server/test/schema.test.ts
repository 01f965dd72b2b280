import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { buildSchema, parse, validate } from "graphql";

const schema = buildSchema(readFileSync(new URL("../src/schema.graphql", import.meta.url), "utf8"));

// The client's GraphQL documents are read from its own sources, so this check can never drift
// from what the client sends: each `operations.ts` under the UI's sources holds a screen's
// documents as `gql` templates, and a text sent outside the GraphQL client as a plain string.
const uiSources = new URL("../../ui/src/", import.meta.url);
const operationFiles = readdirSync(uiSources, { recursive: true, encoding: "utf8" })
  .filter((path) => path.split("/").pop() === "operations.ts")
  .sort();

interface ClientDocument {
  file: string;
  text: string;
}

/** The GraphQL texts of one operations file, and how many times it uses `gql` past its imports. */
function documentsIn(file: string): { documents: ClientDocument[]; templates: number; gqlUses: number } {
  const source = readFileSync(new URL(file, uiSources), "utf8");
  const documents: ClientDocument[] = [];
  for (const match of source.matchAll(/gql`([^`]*)`/g)) {
    // An interpolated fragment would have to be resolved as the client does; none is used, and
    // one added later must be seen here rather than validated half.
    assert.ok(!match[1].includes("${"), `${file}: a gql template with an interpolation`);
    documents.push({ file, text: match[1] });
  }
  const templates = documents.length;
  for (const match of source.matchAll(/"((?:query|mutation|subscription)\b[^"]*\{[^"]*)"/g)) {
    documents.push({ file, text: match[1] });
  }
  const gqlUses = source.replace(/^import .*$/gm, "").match(/\bgql\b/g)?.length ?? 0;
  return { documents, templates, gqlUses };
}

describe("the schema file", () => {
  it("finds the client's documents in every operations file", () => {
    assert.ok(operationFiles.length > 0, "no operations.ts under the UI's sources");
    for (const file of operationFiles) {
      const { documents, templates, gqlUses } = documentsIn(file);
      assert.ok(documents.length > 0, `${file}: no GraphQL document found`);
      // `gql` used any other way than as a plain template (a call, a second tag) is not read here.
      assert.equal(templates, gqlUses, `${file}: ${gqlUses} uses of gql, ${templates} templates read`);
    }
  });

  it("validates every operation the client sends, with its selection set", () => {
    const documents = operationFiles.flatMap((file) => documentsIn(file).documents);
    for (const { file, text } of documents) {
      const document = parse(text);
      const names = document.definitions.map((d) => ("name" in d && d.name ? d.name.value : "(anonymous)")).join(", ");
      assert.deepEqual(validate(schema, document).map((e) => e.message), [], `${file}: ${names}`);
    }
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
