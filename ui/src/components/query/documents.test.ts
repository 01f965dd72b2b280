import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { gql } from "@apollo/client";
import { buildSchema, Kind, print, validate, type DocumentNode } from "graphql";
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

// The build parses every document ahead of time (vite.config.ts); the page must get the very
// documents the source spells, and none left to parse at run time. (A module's exports come in
// name order, so both lists are compared sorted.)
const sources = import.meta.glob<string>("../**/operations.ts", { query: "?raw", import: "default", eager: true });

describe("documents parsed by the build", () => {
  it.each(Object.keys(sources))("%s: each export is the tag's own document", (file) => {
    const written = [...sources[file].matchAll(/\bgql`([^`]*)`/g)].map((m) => print(gql(m[1]))).sort();
    const built = Object.values(modules[file]).filter(isDocument);
    expect(built.map((d) => d.loc)).toEqual(built.map(() => undefined));
    expect(built.map((d) => print(d)).sort()).toEqual(written);
  });
});
