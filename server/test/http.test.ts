import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startServer, type TestServer } from "./harness.js";
import { smallSchool } from "./fixtures/school.js";

describe("HTTP surface: probes and CORS", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer({ seed: smallSchool() });
  });
  after(() => server.close());

  it("answers the two connectivity probes, to HEAD as to GET", async () => {
    for (const method of ["GET", "HEAD"]) {
      const empty = await fetch(`${server.url}/generate_204`, { method });
      assert.equal(empty.status, 204);
      assert.equal(await empty.text(), "");
      const trace = await fetch(`${server.url}/cdn-cgi/trace`, { method });
      assert.equal(trace.status, 200);
      if (method === "GET") assert.match(await trace.text(), /^fl=.*\nh=127\.0\.0\.1:\d+\n/);
    }
    assert.equal((await fetch(`${server.url}/nothing-here`)).status, 404);
  });

  const origins: [string, boolean][] = [
    ["cbt://localhost", true],
    ["http://127.0.0.1:5173", true],
    ["http://localhost:39211", true],
    ["http://localhost", true],
    ["https://127.0.0.1:5173", false],
    ["http://evil.example", false],
    ["http://localhost.evil.example", false],
    ["cbt://elsewhere", false],
    ["null", false],
  ];

  it("lets the close flush's preflight through for allowed origins only", async () => {
    for (const [origin, allowed] of origins) {
      const preflight = await fetch(`${server.url}/graphql`, {
        method: "OPTIONS",
        headers: { Origin: origin, "Access-Control-Request-Method": "POST", "Access-Control-Request-Headers": "authorization,content-type" },
      });
      assert.equal(preflight.status, allowed ? 204 : 403, origin);
      assert.equal(preflight.headers.get("access-control-allow-origin"), allowed ? origin : null, origin);
      if (allowed) assert.match(preflight.headers.get("access-control-allow-headers")!, /authorization.*content-type/);
    }
  });

  it("labels answers for allowed origins only", async () => {
    for (const [origin, allowed] of origins) {
      const answer = await fetch(`${server.url}/graphql`, {
        method: "POST",
        headers: { Origin: origin, "content-type": "application/json", authorization: "" },
        body: JSON.stringify({ query: "{ myExamPreferences { autoAdvance } }" }),
      });
      assert.equal(answer.headers.get("access-control-allow-origin"), allowed ? origin : null, origin);
      assert.equal(answer.headers.get("access-control-allow-credentials"), allowed ? "true" : null, origin);
    }
  });
});
