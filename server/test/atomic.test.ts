import { afterEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { BEGIN, SAVE, START, SUBMIT, codeOf, startServer, type TestServer } from "./harness.js";
import { IDS, PASSWORD, entry, sampleAnswers, smallSchool } from "./fixtures/school.js";
import { DEMO_CODES } from "../src/seed/demo.js";
import type { Engine } from "../src/db/sql.js";
import { openStores } from "../src/db/stores.js";
import { createServices } from "../src/services.js";
import type { ChangeKind } from "../src/domain/sessions/service.js";

/*
 * Requests that race for one record, sent at once. On SQLite transactions take turns on the one
 * connection; on PostgreSQL they run side by side on several connections and rely on row locks.
 * Either way each change is whole and happens once.
 */

let server: TestServer | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

const REDEEM = `mutation redeemExamCode($input: RedeemExamCodeInput!) { redeemExamCode(input: $input) { token student { id } } }`;

describe("changes that race", () => {
  it("redeems one exam code for one candidate only, however many try at once", async () => {
    server = await startServer();
    const tries = await Promise.all(
      Array.from({ length: 8 }, (_, i) =>
        server!.gql(REDEEM, { input: { code: DEMO_CODES.paper1[0], firstName: "Walk", lastName: `Up ${i}`, isResuming: false } }),
      ),
    );
    const won = tries.filter((t) => t.data?.redeemExamCode);
    assert.equal(won.length, 1, JSON.stringify(tries.map((t) => t.errors?.[0]?.message)));
    assert.ok(tries.filter((t) => !t.data?.redeemExamCode).every((t) => codeOf(t) === "CONFLICT" || codeOf(t) === "FORBIDDEN"));
    const candidates = await server.query("SELECT id FROM students WHERE is_external = 1");
    assert.deepEqual(candidates, [{ id: won[0].data!.redeemExamCode.student.id }]);
  });

  it("starts one attempt for simultaneous starts, and hands it in once for simultaneous hand-ins", async () => {
    server = await startServer({ seed: smallSchool() });
    const { token, id } = await server.login("IN-1", PASSWORD);
    const starts = await Promise.all(
      Array.from({ length: 5 }, () => server!.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)),
    );
    const sessionIds = new Set(starts.map((s) => s.data?.startExamSession?.sessionId));
    assert.equal(sessionIds.size, 1, JSON.stringify(starts.map((s) => s.errors)));
    const [sessionId] = [...sessionIds];
    assert.deepEqual(await server.query("SELECT attempt_number FROM exam_sessions WHERE student_id = ?", [id]), [{ attempt_number: 1 }]);

    await server.gql(BEGIN, { input: { sessionId } }, token);
    const answers = sampleAnswers();
    const hand = () =>
      server!.gql(SUBMIT, { input: { sessionId, student: id, timeTaken: 40, responses: [{ question: IDS.paper, answers: [answers] }] } }, token);
    const save = () => server!.gql(SAVE, { input: { sessionId, responses: answers, timeUsedSecs: 10 } }, token);
    const outcomes = await Promise.all([save(), hand(), save(), hand(), save(), hand()]);
    const handIns = outcomes.filter((_, i) => i % 2 === 1);
    assert.equal(handIns.filter((h) => h.data?.submitResponse).length, 1);
    assert.ok(handIns.filter((h) => !h.data?.submitResponse).every((h) => codeOf(h) === "CONFLICT"));
    // A save either went in before the hand-in or was refused after it; none reopened the session.
    assert.ok(outcomes.filter((_, i) => i % 2 === 0).every((s) => s.data?.saveExamSession || codeOf(s) === "CONFLICT"));
    const [row] = await server.query<{ status: string; student_handed_in: number }>(
      "SELECT status, student_handed_in FROM exam_sessions WHERE id = ?",
      [sessionId],
    );
    assert.deepEqual({ ...row }, { status: "SUBMITTED", student_handed_in: 1 });
    assert.deepEqual(await server.query("SELECT COUNT(*) AS n FROM grades WHERE session_id = ?", [sessionId]), [{ n: 1 }]);
  });

  it("keeps the newer of two saves of one session, whichever reaches the database last", async () => {
    server = await startServer({ seed: smallSchool() });
    const { token, id } = await server.login("IN-1", PASSWORD);
    const { sessionId } = (await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
    await server.gql(BEGIN, { input: { sessionId } }, token);
    // The save of second `t` of the client's count: the written q3 says "at t", and the position is
    // question t. The server's clock is moved on to that second first, as it would have passed.
    let counted = 0;
    const save = (t: number) => {
      if (t > counted) {
        server!.clock.advance(t - counted);
        counted = t;
      }
      return server!.gql(
        SAVE,
        { input: { sessionId, responses: [entry("sec-b", "q3", `<p>at ${t}</p>`)], timeUsedSecs: t, questionsAnswered: 1, totalQuestions: 6, lastTarget: { subject: 0, section: 1, question: t } } },
        token,
      );
    };
    const stored = async () => {
      const [row] = await server!.query<{ time_used_secs: number; responses_json: string; last_target_json: string }>(
        "SELECT time_used_secs, responses_json, last_target_json FROM exam_sessions WHERE id = ?",
        [sessionId],
      );
      return { time: Number(row.time_used_secs), answer: JSON.parse(row.responses_json)[0].answer, question: JSON.parse(row.last_target_json).question };
    };
    const newest = (t: number) => ({ time: t, answer: `<p>at ${t}</p>`, question: t });

    // One after the other: the older save is answered as a success and changes nothing.
    assert.ok((await save(50)).data?.saveExamSession);
    const late = await save(30);
    assert.deepEqual(late.data?.saveExamSession, { id: sessionId }, JSON.stringify(late.errors));
    assert.deepEqual(await stored(), newest(50));

    // At once, in either order, each pair reaching the row lock as it happens.
    for (let round = 0; round < 10; round++) {
      const older = 60 + round * 10;
      const pair = round % 2 === 0 ? [save(older), save(older + 5)] : [save(older + 5), save(older)];
      for (const answer of await Promise.all(pair)) assert.deepEqual(answer.data?.saveExamSession, { id: sessionId }, JSON.stringify(answer.errors));
      assert.deepEqual(await stored(), newest(older + 5), `round ${round}`);
    }

    // After a resume the client counts from 0 again on top of the time held: a small figure is newer.
    await server.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token);
    counted = 0;
    assert.ok((await save(3)).data?.saveExamSession);
    assert.deepEqual(await stored(), { time: 158, answer: "<p>at 3</p>", question: 3 });

    // A save sent before the resume that arrives only now counts on the old base, 150 s on top of
    // the 155 held. It may move the count on by no more than the seconds the server saw pass and a
    // few for the way, so the client counting now is back in charge within seconds, not after 150.
    const stale = await server.gql(
      SAVE,
      { input: { sessionId, responses: [entry("sec-b", "q3", "<p>stale</p>")], timeUsedSecs: 150, questionsAnswered: 1, totalQuestions: 6, lastTarget: { subject: 0, section: 1, question: 0 } } },
      token,
    );
    assert.ok(stale.data?.saveExamSession, JSON.stringify(stale.errors));
    assert.ok((await stored()).time <= 158 + 10, `the stale save moved the count to ${(await stored()).time}`);
    assert.ok((await save(14)).data?.saveExamSession);
    assert.deepEqual(await stored(), { time: 169, answer: "<p>at 14</p>", question: 14 });
  });

  it("refuses a save whose session an invigilator ended or paused after it was read, and keeps it as the invigilator left it", async () => {
    // A save reads the session without a lock and writes it afterwards; here the invigilator's
    // change lands in that gap every time. The save must answer as if it had come after it.
    server = await startServer({ seed: smallSchool() });
    const { token, id } = await server.login("IN-1", PASSWORD);
    const running = server;
    let between: (() => Promise<unknown>) | null = null;
    const engine: Engine = {
      kind: running.engine.kind,
      forUpdate: running.engine.forUpdate,
      async get<T>(text: string, params?: (string | number | null)[]) {
        const row = await running.engine.get<T>(text, params);
        const change = /type_closes_at/.test(text) ? between : null;
        between = null;
        if (change) await change();
        return row;
      },
      all: (text, params) => running.engine.all(text, params),
      run: (text, params) => running.engine.run(text, params),
      transaction: (work) => running.engine.transaction(work),
      close: async () => {},
    };
    const announced: ChangeKind[] = [];
    const { sessions, stores } = createServices(openStores(engine), running.clock, { onChange: (_, kind) => announced.push(kind) });
    const student = (await stores.students.find(id))!;
    const invigilator = running.app.services.sessions;

    const cases: { change: (sessionId: string) => Promise<unknown>; refusal: RegExp | null; status: string }[] = [
      { change: async () => {}, refusal: null, status: "ACTIVE" },
      { change: (sessionId) => invigilator.pause(sessionId), refusal: /paused this exam/, status: "PAUSED" },
      { change: (sessionId) => invigilator.forceEnd(sessionId, "SUBMITTED"), refusal: /already been handed in/, status: "SUBMITTED" },
    ];
    for (const [i, { change, refusal, status }] of cases.entries()) {
      // A fresh attempt for every case, begun, holding a first save.
      await running.engine.run("DELETE FROM grades");
      await running.engine.run("DELETE FROM exam_sessions");
      const { sessionId } = (await running.gql(START, { input: { exam: IDS.exam, examType: IDS.type, student: id } }, token)).data!.startExamSession;
      await running.gql(BEGIN, { input: { sessionId } }, token);
      await running.gql(SAVE, { input: { sessionId, responses: [entry("sec-b", "q3", "<p>first</p>")], timeUsedSecs: 5 } }, token);
      running.clock.advance(5);
      announced.length = 0;

      between = () => change(sessionId);
      const saving = sessions.save(student, { sessionId, responses: [entry("sec-b", "q3", "<p>second</p>")], timeUsedSecs: 10 });
      const [row] = await (refusal
        ? assert.rejects(saving, refusal).then(() => running.query("SELECT status, responses_json FROM exam_sessions WHERE id = ?", [sessionId]))
        : saving.then(() => running.query("SELECT status, responses_json FROM exam_sessions WHERE id = ?", [sessionId])));
      assert.equal(row.status, status, `case ${i}`);
      assert.equal(JSON.parse(row.responses_json)[0].answer, refusal ? "<p>first</p>" : "<p>second</p>", `case ${i}`);
      assert.deepEqual(announced, refusal ? [] : ["progress"], `case ${i}`);
    }
  });
});
