import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { BEGIN, EXISTING, SAVE, START, codeOf, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, entry, sampleAnswers, smallSchool } from "./fixtures/school.js";
import { MAX_ANSWER_CHARS } from "../src/domain/sessions/service.js";

describe("bad input gets a clear error and never changes a stored session", () => {
  let server: TestServer;
  let token: string;
  let sessionId: string;
  let stored: unknown;

  before(async () => {
    server = await startServer({ seed: smallSchool() });
    const login = await server.login("IN-1", PASSWORD);
    token = login.token;
    sessionId = (await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: login.id } }, token)).data!.startExamSession.sessionId;
    await server.gql(BEGIN, { input: { sessionId } }, token);
    const saved = await server.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 10 } }, token);
    assert.equal(saved.errors, undefined);
    stored = await readBack();
  });
  after(() => server.close());

  const readBack = async () => (await server.gql(EXISTING, { examType: IDS.type, student: IDS.student }, token)).data!.existingSession;

  const refusedSaves: { name: string; input: () => Record<string, unknown>; code: string; message?: RegExp }[] = [
    { name: "unknown question id", input: () => ({ sessionId, responses: [entry("sec-a", "q-nope", "2")] }), code: "BAD_USER_INPUT", message: /q-nope/ },
    { name: "a question of another paper", input: () => ({ sessionId, responses: [entry("sec-other", "q-other", "a")] }), code: "BAD_USER_INPUT" },
    { name: "unknown session", input: () => ({ sessionId: "no-session", responses: [] }), code: "NOT_FOUND" },
    { name: "negative time", input: () => ({ sessionId, responses: [], timeUsedSecs: -5 }), code: "BAD_USER_INPUT" },
    { name: "negative position", input: () => ({ sessionId, responses: [], lastTarget: { subject: 0, section: -1, question: 0 } }), code: "BAD_USER_INPUT" },
    { name: "oversize answer", input: () => ({ sessionId, responses: [entry("sec-b", "q3", "x".repeat(MAX_ANSWER_CHARS + 1))] }), code: "BAD_USER_INPUT", message: /too long/ },
  ];
  for (const c of refusedSaves) {
    it(`refuses a save with ${c.name}`, async () => {
      const answer = await server.gql(SAVE, { input: c.input() }, token);
      assert.equal(codeOf(answer), c.code);
      if (c.message) assert.match(answer.errors![0].message, c.message);
      assert.deepEqual(await readBack(), stored);
    });
  }

  it("refuses another student's session as unknown", async () => {
    const other = await server.login("OUT-1", PASSWORD);
    const answer = await server.gql(SAVE, { input: { sessionId, responses: [] } }, other.token);
    assert.equal(codeOf(answer), "NOT_FOUND");
    assert.deepEqual(await readBack(), stored);
  });

  it("answers wrongly typed variables with a GraphQL error", async () => {
    const answer = await server.gql(SAVE, { input: { sessionId, responses: "all of them", timeUsedSecs: "ten" } }, token);
    assert.equal(answer.data ?? null, null);
    assert.match(answer.errors![0].message, /Variable "\$input" got invalid value/);
    assert.deepEqual(await readBack(), stored);
  });

  it("answers malformed JSON and an oversize body with a GraphQL error body", async () => {
    const post = (body: string) =>
      fetch(`${server.url}/graphql`, { method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${token}` }, body });
    const malformed = await post('{"query": "mutation {');
    assert.equal(malformed.status, 400);
    assert.ok(((await malformed.json()) as { errors: unknown[] }).errors.length > 0);

    const huge = await post(JSON.stringify({ query: SAVE, variables: { input: { sessionId, responses: [entry("sec-b", "q3", "x".repeat(9 * 1024 * 1024))] } } }));
    assert.equal(huge.status, 413);
    const body = (await huge.json()) as { errors: { message: string; extensions: { code: string } }[] };
    assert.equal(body.errors[0].extensions.code, "BAD_USER_INPUT");
    assert.match(body.errors[0].message, /too large/);
    assert.deepEqual(await readBack(), stored);
  });

  it("counts time from the figures last handed out, and never backwards", async () => {
    // Saved 10 s so far. A save reporting less (an older payload arriving late) keeps 10.
    await server.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 4 } }, token);
    assert.equal((await readBack()).timeUsedSecs, 10);
    server.clock.advance(15);
    await server.gql(SAVE, { input: { sessionId, responses: sampleAnswers(), timeUsedSecs: 25 } }, token);
    assert.equal((await readBack()).timeUsedSecs, 25);
    stored = await readBack();
  });
});

describe("authentication", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer({ seed: smallSchool() });
  });
  after(() => server.close());

  const protectedOperations: [string, string, Record<string, unknown>][] = [
    ["exam", `query($i: ExamInfoQueryInput!) { exam(input: $i) { id } }`, { i: { id: IDS.exam } }],
    ["existingSession", `query { existingSession(examType: "${IDS.type}", student: "${IDS.student}") { sessionId } }`, {}],
    ["examQuestions", `query { examQuestions(input: { questions: ["${IDS.paper}"] }) { id } }`, {}],
    ["startExamSession", START, { input: { exam: IDS.exam, examType: IDS.type, student: IDS.student } }],
    ["beginExamSession", BEGIN, { input: { sessionId: "x" } }],
    ["saveExamSession", SAVE, { input: { sessionId: "x", responses: [] } }],
    ["submitResponse", `mutation { submitResponse(input: { sessionId: "x", student: "y", responses: [] }) { timeTaken } }`, {}],
    ["reportViolation", `mutation { reportViolation(input: { sessionId: "x", type: tab_switch }) { violations } }`, {}],
    ["flagQuestion", `mutation { flagQuestion(input: { subQuestionId: "q1", comment: "c", context: EXAM }) { success } }`, {}],
    ["myExamPreferences", `query { myExamPreferences { autoAdvance } }`, {}],
    ["updateMyExamPreferences", `mutation { updateMyExamPreferences(input: { autoAdvance: false }) { autoAdvance } }`, {}],
    ["myExamResults", `query { myExamResults { sessionId } }`, {}],
    ["myExamResult", `query { myExamResult(sessionId: "x") { sessionId } }`, {}],
    ["canonicalClassNames", `query { canonicalClassNames }`, {}],
    ["generatePracticeExam", `mutation { generatePracticeExam(input: { subjectId: "s", numberOfQuestions: 1, timed: true }) { examMeta { name } } }`, {}],
    ["scorePracticeExam", `mutation { scorePracticeExam(input: { subjectId: "s", responses: [] }) { timeTaken } }`, {}],
    ["dismissExamGuide", `mutation { dismissExamGuide { id } }`, {}],
  ];

  it("refuses every student operation without a valid token", async () => {
    for (const [name, query, variables] of protectedOperations) {
      for (const token of [undefined, "not-a-token"]) {
        const answer = await server.gql(query, variables, token);
        assert.equal(codeOf(answer), "UNAUTHENTICATED", `${name} with ${token ?? "no token"}`);
      }
    }
  });

  it("expires a token after a day and a half", async () => {
    const { token } = await server.login("IN-1", PASSWORD);
    const query = `query { myExamPreferences { autoAdvance } }`;
    assert.equal((await server.gql(query, {}, token)).errors, undefined);
    server.clock.advance(36 * 3600);
    assert.equal(codeOf(await server.gql(query, {}, token)), "UNAUTHENTICATED");
  });

  it("refuses a wrong password or an unknown student ID alike, and stores no secret in the clear", async () => {
    const login = `mutation($s: String!, $p: String!) { studentLogin(studentId: $s, password: $p) { token } }`;
    for (const [s, p] of [["IN-1", "wrong-password"], ["NOBODY", PASSWORD]]) {
      const answer = await server.gql(login, { s, p });
      assert.equal(codeOf(answer), "UNAUTHENTICATED");
      assert.equal(answer.errors![0].message, "Incorrect student ID or password.");
    }
    const { token } = await server.login("in-1", PASSWORD); // student IDs are not case-sensitive
    const hashes = (await server.query<{ password_hash: string }>("SELECT password_hash FROM students WHERE password_hash IS NOT NULL"));
    assert.ok(hashes.every((h) => h.password_hash.startsWith("scrypt$") && !h.password_hash.includes(PASSWORD)));
    const tokens = (await server.query<{ token_hash: string }>("SELECT token_hash FROM auth_tokens"));
    assert.ok(tokens.length > 0 && tokens.every((t) => t.token_hash !== token && /^[0-9a-f]{64}$/.test(t.token_hash)));
  });
});
