import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { BEGIN, START, SUBMIT, codeOf, startServer, type TestServer } from "./harness.js";
import { DEMO_CODES, DEMO_IDS } from "../src/seed/demo.js";
import { schemaTables } from "../src/db/postgres.js";

const REDEEM = `mutation redeemExamCode($input: RedeemExamCodeInput!) {
  redeemExamCode(input: $input) {
    token
    student { id firstName lastName isExternalCandidate studentId school { id name } }
    examMeta { name examId type examTypeId questionIds typeSettings { navigation { allowBackNavigation } }
      settings { timing { minBriefingWaitSecs } behavior { shuffleQuestions } security { maxViolations } access { maxAttempts } grading { showScore } } }
  }
}`;
const LOGIN = `mutation($s: String!, $p: String!) { studentLogin(studentId: $s, password: $p) {
  token student { id hasSeenExamGuide isExternalCandidate class { section class { id class } } school { activeExam { id } activeEntranceExam { id types { id } } } } } }`;
const PREFS = `query MyExamPreferences { myExamPreferences { autoAdvance askAboutAutoAdvance skipTutorial } }`;
const UPDATE = `mutation UpdateMyExamPreferences($input: ExamPreferencesInput!) { updateMyExamPreferences(input: $input) { autoAdvance askAboutAutoAdvance skipTutorial } }`;
const GENERATE = `mutation generatePracticeExam($input: GeneratePracticeExamInput!) {
  generatePracticeExam(input: $input) {
    examMeta { name type practiceMode practiceKind subjectId timed time initialTime }
    questions { id subject { id name } totalQuestions sections { id questions { id question options questionType topic section } } }
  }
}`;
const SCORE = `mutation scorePracticeExam($input: ScorePracticeExamInput!) {
  scorePracticeExam(input: $input) {
    grades { id subject { name } percentage totalPoints totalQuestions attempts }
    responses { id questionType studentAnswer correctAnswer isCorrect explanation points }
    timeTaken
  }
}`;
const FLAG = `mutation flagQuestion($input: FlagQuestionInput!) { flagQuestion(input: $input) { success message } }`;

describe("sign-in shapes on the demo school", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  it("shows the regular exam, and the entrance exam only to the student it is for", async () => {
    const ada = (await server.gql(LOGIN, { s: "CRA/2026/001", p: "exam1234" })).data!.studentLogin.student;
    assert.deepEqual(ada.class, { section: "A", class: { id: "class-jss2-a", class: 1 } });
    assert.deepEqual(ada.school, { activeExam: { id: DEMO_IDS.exam }, activeEntranceExam: null });
    assert.equal(ada.hasSeenExamGuide, false);
    const dayo = (await server.gql(LOGIN, { s: "CRA/2026/004", p: "exam1234" })).data!.studentLogin.student;
    assert.deepEqual(dayo.school.activeEntranceExam, { id: DEMO_IDS.entranceExam, types: [{ id: DEMO_IDS.entrancePaper }] });
  });

  it("redeems a code once, resumes it by the same name, and refuses everything else", async () => {
    const input = { code: DEMO_CODES.entrance[0], firstName: "Tunde", lastName: "Martins", isResuming: false };
    const first = await server.gql(REDEEM, { input });
    assert.equal(first.errors, undefined);
    const { student, examMeta, token } = first.data!.redeemExamCode;
    assert.equal(student.isExternalCandidate, true);
    assert.deepEqual(student.school, { id: DEMO_IDS.school, name: "Crestfield Academy" });
    assert.equal(examMeta.examTypeId, DEMO_IDS.entrancePaper);
    assert.deepEqual(examMeta.questionIds, ["paper-entrance"]);
    assert.equal(examMeta.settings.access, null, "a candidate's meta holds only timing, behaviour and security");
    assert.equal(examMeta.settings.grading, null);
    assert.equal(examMeta.settings.security.maxViolations, 3);

    // A resume answers alike for an unknown code, an unused one and a wrong name, so it cannot
    // tell valid codes without spending them.
    const refusals: [object, string, RegExp][] = [
      [{ ...input }, "CONFLICT", /already been used/],
      [{ ...input, isResuming: true, firstName: "Someone" }, "NOT_FOUND", /^This exam code and name do not match an exam already started/],
      [{ ...input, code: "NOPE-0000" }, "NOT_FOUND", /^Invalid exam code$/],
      [{ ...input, code: DEMO_CODES.entrance[1], isResuming: true }, "NOT_FOUND", /^This exam code and name do not match an exam already started/],
      [{ ...input, code: "NOPE-0000", isResuming: true }, "NOT_FOUND", /^This exam code and name do not match an exam already started/],
      [{ ...input, firstName: "   " }, "BAD_USER_INPUT", /first name/],
    ];
    for (const [variables, code, message] of refusals) {
      const answer = await server.gql(REDEEM, { input: variables });
      assert.equal(codeOf(answer), code, JSON.stringify(variables));
      assert.match(answer.errors![0].message, message);
    }
    const resumed = await server.gql(REDEEM, { input: { ...input, firstName: " tunde ", lastName: "MARTINS", isResuming: true, code: input.code.toLowerCase() } });
    assert.equal(resumed.data!.redeemExamCode.student.id, student.id);

    // The candidate sits exactly the paper of the code, whatever the exam's class and student lists say.
    const start = (examType: string, exam: string) => server.gql(START, { input: { exam, examType, student: student.id, school: DEMO_IDS.school } }, token);
    const session = await start(DEMO_IDS.entrancePaper, DEMO_IDS.entranceExam);
    assert.equal(session.errors, undefined);
    assert.equal(codeOf(await start(DEMO_IDS.paper1, DEMO_IDS.exam)), "FORBIDDEN");
  });
});

describe("preferences, the exam guide, practice and question reports", () => {
  let server: TestServer;
  let token: string;
  before(async () => {
    server = await startServer();
    ({ token } = await server.login("CRA/2026/001"));
  });
  after(() => server.close());

  it("keeps preferences on the student, with skipTutorial the same fact as the guide flag", async () => {
    assert.deepEqual((await server.gql(PREFS, {}, token)).data!.myExamPreferences, { autoAdvance: true, askAboutAutoAdvance: true, skipTutorial: false });
    assert.deepEqual((await server.gql(UPDATE, { input: { autoAdvance: false } }, token)).data!.updateMyExamPreferences, {
      autoAdvance: false, askAboutAutoAdvance: true, skipTutorial: false,
    });
    const dismissed = await server.gql(`mutation dismissExamGuide { dismissExamGuide { id hasSeenExamGuide } }`, {}, token);
    assert.deepEqual(dismissed.data!.dismissExamGuide, { id: DEMO_IDS.students.ada, hasSeenExamGuide: true });
    assert.deepEqual((await server.gql(PREFS, {}, token)).data!.myExamPreferences, { autoAdvance: false, askAboutAutoAdvance: true, skipTutorial: true });
    await server.gql(UPDATE, { input: { skipTutorial: false } }, token);
    const again = await server.gql(LOGIN, { s: "CRA/2026/001", p: "exam1234" });
    assert.equal(again.data!.studentLogin.student.hasSeenExamGuide, false);
  });

  it("lists class names by education system", async () => {
    const names = await server.gql(`query canonicalClassNames($system: String) { canonicalClassNames(system: $system) }`, { system: "Nigerian System" }, token);
    assert.deepEqual(names.data!.canonicalClassNames, ["JSS 1", "JSS 2", "JSS 3", "SSS 1", "SSS 2", "SSS 3"]);
    const own = await server.gql(`query { canonicalClassNames }`, {}, token);
    assert.equal(own.data!.canonicalClassNames.length, 6);
    assert.equal(codeOf(await server.gql(`query { canonicalClassNames(system: "Martian System") }`, {}, token)), "NOT_FOUND");
  });

  it("compiles a practice paper from the bank without its key, then scores it", async () => {
    const generated = await server.gql(GENERATE, { input: { subjectId: "subject-maths", numberOfQuestions: 3, timed: true, topics: ["Fractions", "algebra"] } }, token);
    assert.equal(generated.errors, undefined);
    const { examMeta, questions } = generated.data!.generatePracticeExam;
    assert.deepEqual(
      { ...examMeta, name: undefined },
      { name: undefined, type: "Practice", practiceMode: true, practiceKind: "generated", subjectId: "subject-maths", timed: true, time: 180, initialTime: 180 },
    );
    const picked = questions[0].sections[0].questions;
    assert.equal(picked.length, 3);
    assert.ok(picked.every((q: { topic: string; section: string }) => ["fractions", "algebra"].includes(q.topic) && q.section === questions[0].sections[0].id));

    const [right, wrong, blank] = picked;
    const correct = (await server.query<{ correct_answer: string }>("SELECT correct_answer FROM questions WHERE id = ?", [right.id]))[0].correct_answer;
    const scored = await server.gql(
      SCORE,
      { input: { subjectId: "subject-maths", timeTaken: 42, responses: [
        { subjectId: questions[0].id, sectionId: "s", id: right.id, answer: correct },
        { subjectId: questions[0].id, sectionId: "s", id: wrong.id, answer: "not an option" },
        { subjectId: questions[0].id, sectionId: "s", id: blank.id, answer: null },
      ] } },
      token,
    );
    const result = scored.data!.scorePracticeExam;
    assert.deepEqual([result.grades[0].percentage, result.grades[0].totalQuestions, result.timeTaken], [33.33, 3, 42]);
    assert.deepEqual(result.responses.map((r: { isCorrect: boolean; correctAnswer: string | null }) => [r.isCorrect, r.correctAnswer != null]), [[true, true], [false, true], [false, true]]);
  });

  it("keeps practice out of every school record: no session, grade, mark or result is written", async () => {
    const RESULTS = `query MyExamResults { myExamResults { sessionId percentage } }`;
    // Every table but the note of which bank questions a student was shown (for reports of faulty ones).
    const tables = schemaTables().filter((t) => t !== "practice_given");
    const records = async () => Object.fromEntries(await Promise.all(tables.map(async (t) => [t, await server.query(`SELECT * FROM ${t}`)])));
    const before = await records();
    const resultsBefore = (await server.gql(RESULTS, {}, token)).data!.myExamResults;

    for (const timed of [true, false]) {
      const paper = (await server.gql(GENERATE, { input: { subjectId: "subject-maths", numberOfQuestions: 2, timed } }, token)).data!.generatePracticeExam;
      const responses = paper.questions[0].sections[0].questions.map((q: { id: string }) => ({ subjectId: paper.questions[0].id, sectionId: "s", id: q.id, answer: "x" }));
      const scored = await server.gql(SCORE, { input: { subjectId: "subject-maths", timeTaken: 10, responses } }, token);
      assert.equal(scored.errors, undefined);
    }

    assert.deepEqual(await records(), before);
    assert.deepEqual((await server.gql(RESULTS, {}, token)).data!.myExamResults, resultsBefore);
  });

  it("refuses a practice it cannot or may not compile", async () => {
    const cases: [object, string][] = [
      [{ subjectId: "subject-maths", numberOfQuestions: 0, timed: true }, "BAD_USER_INPUT"],
      [{ subjectId: "subject-maths", numberOfQuestions: 101, timed: true }, "BAD_USER_INPUT"],
      [{ subjectId: "subject-civic", numberOfQuestions: 5, timed: true }, "FORBIDDEN"],
      [{ subjectId: "subject-maths", numberOfQuestions: 5, timed: false, topics: ["astrology"] }, "NOT_FOUND"],
      [{ subjectId: "subject-maths", numberOfQuestions: 5, timed: false, classFilterName: "SSS 3" }, "NOT_FOUND"],
    ];
    for (const [input, code] of cases) assert.equal(codeOf(await server.gql(GENERATE, { input }, token)), code, JSON.stringify(input));
    const score = await server.gql(SCORE, { input: { subjectId: "subject-maths", responses: [{ subjectId: "p", sectionId: "s", id: "q-maths-1", answer: "x" }] } }, token);
    assert.equal(codeOf(score), "BAD_USER_INPUT");
  });

  it("takes a reported question out of practice at once, and checks reports against what the student was given", async () => {
    // Only a question of a practice the student was given may be reported from practice.
    const notGiven = await server.gql(FLAG, { input: { subQuestionId: "bank-tf-1", comment: "Never seen it", context: "PRACTICE" } }, token);
    assert.equal(codeOf(notGiven), "BAD_USER_INPUT");
    await server.gql(GENERATE, { input: { subjectId: "subject-science", numberOfQuestions: 100, timed: false } }, token);
    const flagged = await server.gql(FLAG, { input: { subQuestionId: "bank-tf-1", comment: "  The moon question is ambiguous  ", context: "PRACTICE" } }, token);
    assert.deepEqual(flagged.data!.flagQuestion.success, true);
    const stored = (await server.query<{ comment: string }>("SELECT comment FROM question_flags WHERE question_id = 'bank-tf-1'"))[0];
    assert.equal(stored.comment, "The moon question is ambiguous");
    for (let i = 0; i < 5; i++) {
      const paper = (await server.gql(GENERATE, { input: { subjectId: "subject-science", numberOfQuestions: 100, timed: false } }, token)).data!.generatePracticeExam;
      assert.ok(!paper.questions[0].sections[0].questions.some((q: { id: string }) => q.id === "bank-tf-1"));
    }

    const { sessionId } = (await server.gql(START, { input: { exam: DEMO_IDS.exam, examType: DEMO_IDS.paper1, student: DEMO_IDS.students.ada } }, token)).data!.startExamSession;
    server.clock.advance(15);
    await server.gql(BEGIN, { input: { sessionId } }, token);
    const handedIn = await server.gql(SUBMIT, { input: { sessionId, student: DEMO_IDS.students.ada, responses: [] } }, token);
    assert.equal(handedIn.errors, undefined);
    const reviewStatus = async () =>
      (await server.query("SELECT subject_paper_id AS paper, review_status AS status FROM grades WHERE session_id = ? ORDER BY paper", [sessionId])).map((r) => ({ ...r }));
    assert.deepEqual(await reviewStatus(), [{ paper: "paper-english-1", status: "APPROVED" }, { paper: "paper-maths-1", status: "APPROVED" }]);
    const cases: [object, string | undefined][] = [
      [{ subQuestionId: "q-maths-2", comment: "Two options are equal", context: "EXAM", sessionId }, undefined],
      [{ subQuestionId: "q-science-1", comment: "Not my paper", context: "EXAM", sessionId }, "BAD_USER_INPUT"],
      [{ subQuestionId: "q-maths-2", comment: "No session", context: "EXAM" }, "BAD_USER_INPUT"],
      [{ subQuestionId: "q-maths-2", comment: "   ", context: "EXAM", sessionId }, "BAD_USER_INPUT"],
      [{ subQuestionId: "no-question", comment: "What?", context: "PRACTICE" }, "NOT_FOUND"],
      // An exam question reported as practice would send the whole paper's grades back to review.
      [{ subQuestionId: "q-maths-2", comment: "As practice", context: "PRACTICE" }, "BAD_USER_INPUT"],
    ];
    for (const [input, code] of cases) assert.equal(codeOf(await server.gql(FLAG, { input }, token)), code, JSON.stringify(input));
    // Grades that used the reported question go back to a teacher; the other paper's stay approved.
    assert.deepEqual(await reviewStatus(), [{ paper: "paper-english-1", status: "APPROVED" }, { paper: "paper-maths-1", status: "IN_REVIEW" }]);
  });
});
