import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { buildSchema, Kind, validate, type DocumentNode } from "graphql";
import { describe, expect, it } from "vitest";

// Every GraphQL document the UI sends lives in an `operations.ts` beside its screen. Each must
// validate against the exam server's schema, so a misspelt field in either program fails here.
const schema = buildSchema(readFileSync(resolve(__dirname, "../../../../server/src/schema.graphql"), "utf8"));
const modules = import.meta.glob<Record<string, unknown>>("../**/operations.ts", { eager: true });

const isDocument = (value: unknown): value is DocumentNode =>
  typeof value === "object" && value !== null && (value as DocumentNode).kind === Kind.DOCUMENT;

const documents = Object.entries(modules).flatMap(([file, exports]) =>
  Object.entries(exports)
    .filter(([, value]) => isDocument(value))
    .map(([name, value]) => [`${file} ${name}`, value as DocumentNode] as const),
);

describe("operation documents", () => {
  it("are found", () => expect(documents.length).toBeGreaterThanOrEqual(4));

  it.each(documents)("%s validates against the server schema", (_name, document) => {
    expect(validate(schema, document).map((e) => e.message)).toEqual([]);
  });
});
