import { afterEach, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { ADMIN_TOKEN, BEGIN, EXISTING, SAVE, START, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, entry, sampleAnswers, smallSchool } from "./fixtures/school.js";
import {
  ANSWER_FILE_FORMAT,
  ANSWER_FILE_VERSION,
  newSchoolKeyPair,
  parseSchoolSecretKey,
  sealAnswerText,
} from "../src/domain/sessions/answerFile.js";

let server: TestServer | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

let school: { publicKey: string; secretKey: string };
let otherSchool: { publicKey: string; secretKey: string };
before(async () => {
  school = await newSchoolKeyPair();
  otherSchool = await newSchoolKeyPair();
});

/** The JSON a student's client writes into the file (before the host seals it). */
function fileText(over: Record<string, unknown> = {}) {
  return JSON.stringify({
    format: ANSWER_FILE_FORMAT,
    version: ANSWER_FILE_VERSION,
    sessionId: "",
    examTypeId: IDS.type,
    student: { id: IDS.student, studentId: "IN-1", firstName: "In", lastName: "Class" },
    responses: sampleAnswers(),
    timeUsedSecs: 300,
    timeTaken: 300,
    writtenAt: "2026-12-14T10:00:00.000Z",
    ...over,
  });
}

async function begun(s: TestServer, studentId = "IN-1") {
  const { token, id } = await s.login(studentId, PASSWORD);
  const { sessionId } = (await s.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
  await s.gql(BEGIN, { input: { sessionId } }, token);
  return { token, id, sessionId: sessionId as string };
}

async function importFile(s: TestServer, examTypeId: string, bytes: Uint8Array) {
  const response = await fetch(`${s.url}/invigilator/exam-types/${examTypeId}/import`, {
    method: "POST",
    headers: { authorization: `Bearer ${ADMIN_TOKEN}`, "content-type": "application/octet-stream" },
    body: new Blob([new Uint8Array(bytes)]),
  });
  return { status: response.status, body: (await response.json()) as { error?: string; answers?: number; session?: { status: string } } };
}

describe("importing a student's answer file", () => {
  it("hands in the file's answers as the session's last save, once it opens with the school's key and fits the session", async () => {
    const lines: string[] = [];
    server = await startServer({
      seed: smallSchool(),
      adminToken: ADMIN_TOKEN,
      app: { schoolKey: await parseSchoolSecretKey(school.secretKey), audit: (line) => lines.push(line) },
    });
    const s = server;
    const { token, id, sessionId } = await begun(s);
    // The server holds an earlier save: 120 s used, one answer.
    s.clock.advance(120);
    await s.gql(SAVE, { input: { sessionId, responses: [entry("sec-a", "q1", "2")], timeUsedSecs: 120 } }, token);

    const sealed = await sealAnswerText(fileText({ sessionId }), school.publicKey);
    const refusals: [string, string, Uint8Array, number, RegExp][] = [];
    for (const at of [0, 40, sealed.length - 1]) {
      const altered = new Uint8Array(sealed);
      altered[at] ^= 0x01;
      refusals.push([`one byte changed at ${at}`, IDS.type, altered, 422, /cannot be opened with this school's key/]);
    }
    refusals.push(
      ["cut short", IDS.type, sealed.slice(0, sealed.length - 10), 422, /cannot be opened/],
      ["sealed for another school", IDS.type, await sealAnswerText(fileText({ sessionId }), otherSchool.publicKey), 422, /cannot be opened/],
      ["imported for another paper", IDS.otherType, sealed, 409, /no session of paper type-2/],
      ["another session", IDS.type, await sealAnswerText(fileText({ sessionId: "no-such-session" }), school.publicKey), 409, /no session of paper/],
      ["another student named", IDS.type, await sealAnswerText(fileText({ sessionId, student: { id: IDS.outsider } }), school.publicKey), 409, /another student/],
      ["older than the server's save", IDS.type, await sealAnswerText(fileText({ sessionId, timeUsedSecs: 60, timeTaken: 60 }), school.publicKey), 409, /older than what the server holds \(60 s used against the server's 120 s\)/],
      ["not an answer file", IDS.type, await sealAnswerText(JSON.stringify({ format: "other" }), school.publicKey), 422, /not an answer file/],
      ["a question of no paper", IDS.type, await sealAnswerText(fileText({ sessionId, responses: [entry("sec-a", "zz", "1")] }), school.publicKey), 400, /Unknown question id/],
    );
    for (const [name, paper, bytes, status, message] of refusals) {
      const answer = await importFile(s, paper, bytes);
      assert.equal(answer.status, status, `${name}: ${JSON.stringify(answer.body)}`);
      assert.match(answer.body.error ?? "", message, name);
    }
    const untouched = (await s.gql(EXISTING, { examType: IDS.type, student: id }, token)).data!.existingSession;
    assert.equal(untouched.status, "ACTIVE", "no refused file changed the session");
    assert.deepEqual(untouched.responses.map((r: { answer: string | null }) => r.answer), ["2"]);

    const accepted = await importFile(s, IDS.type, sealed);
    assert.equal(accepted.status, 200, JSON.stringify(accepted.body));
    assert.equal(accepted.body.session?.status, "SUBMITTED");
    assert.equal(accepted.body.answers, 4);
    const held = (await s.gql(EXISTING, { examType: IDS.type, student: id }, token)).data!.existingSession;
    assert.equal(held.status, "SUBMITTED");
    assert.deepEqual(
      held.responses.map((r: { id: string; answer: string | null }) => [r.id, r.answer]),
      sampleAnswers().map((r) => [r.id, r.answer]),
    );
    assert.ok(held.timeUsedSecs >= 300, String(held.timeUsedSecs));
    assert.ok(lines.some((l) => l.includes("action=import") && l.includes("status=200") && l.includes("outcome=SUBMITTED")), lines.join("\n"));
    assert.ok(lines.some((l) => l.includes("action=import") && l.includes("status=409")), "refusals are in the audit too");
    // The student's own late hand-in is now refused, as after any hand-in of theirs.
    const again = await importFile(s, IDS.type, await sealAnswerText(fileText({ sessionId, timeUsedSecs: 290, timeTaken: 290 }), school.publicKey));
    assert.equal(again.status, 409, "a file older than the one imported is refused");
  });

  it("refuses every import while the server has no school key", async () => {
    server = await startServer({ seed: smallSchool(), adminToken: ADMIN_TOKEN });
    const { sessionId } = await begun(server);
    const answer = await importFile(server, IDS.type, await sealAnswerText(fileText({ sessionId }), school.publicKey));
    assert.equal(answer.status, 503);
    assert.match(answer.body.error ?? "", /no school secret key/);
  });
});
