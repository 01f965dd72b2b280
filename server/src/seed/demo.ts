import type { Db } from "../db/database.js";
import { hashPassword } from "../domain/auth/passwords.js";
import type { ExamSettings } from "../domain/exams/settings.js";
import { SeedBuilder, type SchoolSeed } from "./builders.js";

/** Password of every demo student. Demo data only: a real school's students get their own. */
export const DEMO_PASSWORD = "exam1234";
export const DEMO_SYSTEM = "Nigerian System";
export const DEMO_CLASSES = ["JSS 1", "JSS 2", "JSS 3", "SSS 1", "SSS 2", "SSS 3"];

/** Fixed ids, so the README, the browser tests and the demo can name them. */
export const DEMO_IDS = {
  school: "school-crestfield",
  exam: "exam-first-term-2026",
  paper1: "type-paper-1",
  paper2: "type-paper-2",
  entranceExam: "exam-entrance-2027",
  entrancePaper: "type-entrance",
  students: {
    ada: "student-ada",
    bola: "student-bola",
    chidi: "student-chidi",
    dayo: "student-dayo",
    efe: "student-efe",
  },
};

/** Exam codes: for walk-up candidates of the first-term Paper 1, and of the entrance paper. */
export const DEMO_CODES = {
  paper1: ["PAPER1-0001", "PAPER1-0002", "PAPER1-0003"],
  entrance: ["ENTRY-0001", "ENTRY-0002", "ENTRY-0003"],
};

const svg = (body: string, w = 320, h = 180) =>
  `data:image/svg+xml;base64,${Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${body}</svg>`,
  ).toString("base64")}`;

const LOGO = svg(
  `<rect width="96" height="96" rx="18" fill="#0f3d2e"/><path d="M48 18 78 32 48 46 18 32Z" fill="#f2b400"/><path d="M30 42v18c0 6 8 12 18 12s18-6 18-12V42L48 51Z" fill="#f2b400"/>`,
  96,
  96,
);
const avatar = (initials: string, colour: string) =>
  svg(
    `<rect width="160" height="160" fill="${colour}"/><text x="80" y="98" font-family="sans-serif" font-size="56" fill="#fff" text-anchor="middle">${initials}</text>`,
    160,
    160,
  );
const TRIANGLE = svg(
  `<rect width="320" height="180" fill="#fff"/><path d="M60 150 260 150 60 30Z" fill="none" stroke="#0f3d2e" stroke-width="3"/>` +
    `<text x="150" y="170" font-size="16" font-family="sans-serif">8 cm</text><text x="30" y="95" font-size="16" font-family="sans-serif">6 cm</text>` +
    `<rect x="60" y="135" width="15" height="15" fill="none" stroke="#0f3d2e"/>`,
);
const PLANT_CELL = svg(
  `<rect width="320" height="180" fill="#fff"/><rect x="40" y="20" width="240" height="140" rx="12" fill="#d9f2d0" stroke="#2e7d32" stroke-width="4"/>` +
    `<circle cx="160" cy="90" r="28" fill="#8d6e63"/><text x="160" y="95" font-size="14" font-family="sans-serif" text-anchor="middle" fill="#fff">X</text>` +
    `<ellipse cx="90" cy="60" rx="18" ry="9" fill="#43a047"/><ellipse cx="230" cy="125" rx="18" ry="9" fill="#43a047"/>`,
);
const MAP_PASSAGE_IMAGE = svg(
  `<rect width="320" height="180" fill="#eef"/><text x="20" y="40" font-size="18" font-family="serif">Market Day Notice</text>` +
    `<text x="20" y="80" font-size="14" font-family="serif">Stalls open at 7 a.m. on Saturday.</text>` +
    `<text x="20" y="110" font-size="14" font-family="serif">Bring your own basket.</text>`,
);

const tex = (latex: string) => `<span data-latex="${latex.replace(/&/g, "&amp;").replace(/"/g, "&quot;")}"></span>`;

const FIRST_TERM_SETTINGS = (classId: string, excluded: string): ExamSettings => ({
  timing: { durationMode: "FLEXIBLE", lateEntryAllowed: true, lateEntryGracePeriod: 30, autoSubmitOnEnd: true, minBriefingWaitSecs: 15 },
  access: {
    maxAttempts: 2,
    requireApproval: false,
    restrictIfFeesOwed: true,
    allowedClasses: [{ id: classId }],
    allowedStudents: [],
    excludedStudents: [{ id: excluded }],
  },
  behavior: { shuffleQuestions: true, shuffleOptions: true, showOneQuestionAtATime: true, allowBackNavigation: true, randomizePerStudent: false },
  grading: { releaseMode: "IMMEDIATE", showScore: true, showCorrectAnswers: true, showStudentAnswers: true },
  security: { preventTabSwitch: true, preventCopyPaste: true, fullscreenMode: false, trackFocusLoss: true, maxViolations: 5, autoSubmitOnViolation: false },
  monitoring: { allowPause: true, allowResume: true, allowForceSubmit: true, allowTimeExtension: true },
});

/** Fills an empty database with the demo school. */
export async function seedDemo(db: Db, now: number = Date.now()): Promise<void> {
  const passwordHash = await hashPassword(DEMO_PASSWORD);
  db.transaction(() => seedDemoRows(db, passwordHash, now))();
}

function seedDemoRows(db: Db, passwordHash: string, now: number): void {
  const seed = new SeedBuilder(db, now).educationSystem(DEMO_SYSTEM, DEMO_CLASSES).educationSystem("British System", [
    "Year 7",
    "Year 8",
    "Year 9",
    "Year 10",
    "Year 11",
  ]);
  const school = seed.school({ id: DEMO_IDS.school, name: "Crestfield Academy", logo: LOGO, educationSystem: DEMO_SYSTEM });

  const jss2 = school.schoolClass({ id: "class-jss2-a", classIndex: 1, section: "A" });
  const sss1 = school.schoolClass({ id: "class-sss1-a", classIndex: 3, section: "A" });
  const maths = school.subject({ id: "subject-maths", name: "Mathematics" });
  const english = school.subject({ id: "subject-english", name: "English Language" });
  const science = school.subject({ id: "subject-science", name: "Basic Science" });
  const civic = school.subject({ id: "subject-civic", name: "Civic Education" });
  const entranceSubject = school.subject({ id: "subject-entrance", name: "Entrance General Paper" });

  const S = DEMO_IDS.students;
  school.student({
    id: S.ada, studentId: "CRA/2026/001", passwordHash, firstName: "Ada", lastName: "Okafor", classId: jss2,
    subjects: [maths, english, science], image: avatar("AO", "#00695c"), dob: "2013-04-17", sex: "female", department: "junior",
  });
  school.student({
    id: S.bola, studentId: "CRA/2026/002", passwordHash, firstName: "Bola", lastName: "Adeyemi", classId: jss2,
    subjects: [maths, english, science, civic], image: avatar("BA", "#6a1b9a"), dob: "2012-11-02", sex: "male",
    department: "junior", hasSeenExamGuide: true,
  });
  school.student({
    id: S.chidi, studentId: "CRA/2026/003", passwordHash, firstName: "Chidi", lastName: "Eze", classId: sss1,
    subjects: [maths, english], image: avatar("CE", "#1565c0"), dob: "2010-02-21", sex: "male", department: "science",
  });
  school.student({
    id: S.dayo, studentId: "CRA/2026/004", passwordHash, firstName: "Dayo", lastName: "Bello", classId: jss2,
    subjects: [maths, english], image: avatar("DB", "#ad1457"), dob: "2013-07-30", sex: "female", department: "junior",
    feesOwed: true,
  });
  school.student({
    id: S.efe, studentId: "CRA/2026/005", passwordHash, firstName: "Efe", lastName: "Obi", classId: jss2,
    subjects: [maths, english, science], image: avatar("EO", "#ef6c00"), dob: "2013-01-09", sex: "female", department: "junior",
  });

  const firstTerm = FIRST_TERM_SETTINGS(jss2, S.efe);
  const exam = school.exam({
    id: DEMO_IDS.exam,
    name: "first term examination 2026",
    instructions:
      "<p>Answer <strong>all</strong> questions in Section A. In Section C answer any <strong>two</strong> questions.</p>" +
      "<p>Calculators are allowed. Show your working for written answers.</p>",
    cass: { id: "cass-exam", name: "examination" },
    term: { id: "term-first-2026", name: "first term" },
    settings: firstTerm,
    createdAt: now,
  });

  // Paper 1: mathematics and English, one question per page.
  const paper1 = exam.type({
    id: DEMO_IDS.paper1,
    type: "paper 1",
    timeAllowed: 5400,
    settings: {
      navigation: { allowBackNavigation: true, showOneQuestionAtATime: true },
      randomization: { shuffleSubjects: false, shuffleSections: false, shuffleQuestions: true, shuffleOptions: true },
      submission: { autoSubmitOnTimeUp: true },
    },
  });
  for (const code of DEMO_CODES.paper1) paper1.code(code);
  const mathsPaper = paper1.paper({ id: "paper-maths-1", subjectId: maths, paper: "objective", instructions: "<p>Choose the best option.</p>" });
  mathsPaper.section({
    id: "section-maths-a",
    name: "Section A",
    instructions: "<p>Each question carries 2 marks.</p>",
    questions: [
      {
        id: "q-maths-1",
        question: `<p>Solve for ${tex("x")}: ${tex("x^2 - 5x + 6 = 0")}</p>`,
        options: [tex("x = 2 \\text{ or } x = 3"), tex("x = -2 \\text{ or } x = -3"), tex("x = 1 \\text{ or } x = 6"), tex("x = 6")],
        correctAnswer: tex("x = 2 \\text{ or } x = 3"),
        explanation: `<p>${tex("x^2-5x+6=(x-2)(x-3)")}</p>`,
        points: 2, difficulty: "MEDIUM", topic: "quadratic equations",
      },
      {
        id: "q-maths-2",
        question: `<p>Evaluate ${tex("\\frac{3}{4} + \\frac{2}{3}")}.</p>`,
        options: [tex("\\frac{5}{7}"), tex("\\frac{17}{12}"), tex("\\frac{5}{12}"), tex("1\\frac{1}{4}")],
        correctAnswer: tex("\\frac{17}{12}"),
        points: 2, difficulty: "EASY", topic: "fractions",
      },
      {
        id: "q-maths-3",
        question: "<p>The right-angled triangle in the picture has legs of 6 cm and 8 cm. How long is its hypotenuse?</p>",
        image: TRIANGLE,
        options: ["10 cm", "12 cm", "14 cm", "48 cm"],
        correctAnswer: "10 cm",
        explanation: `<p>${tex("\\sqrt{6^2+8^2}=\\sqrt{100}=10")}</p>`,
        points: 2, difficulty: "EASY", topic: "pythagoras",
      },
      {
        id: "q-maths-4",
        question: `<p>Which of these numbers are prime?</p>`,
        options: ["2", "3", "5", "All of the above"],
        correctAnswer: "All of the above",
        points: 2, difficulty: "EASY", topic: "number",
      },
      {
        id: "q-maths-5",
        question: `<p>${tex("\\sqrt{81} = 9")}</p>`,
        questionType: "TRUE_FALSE",
        options: ["True", "False"],
        correctAnswer: "True",
        points: 2, difficulty: "EASY", topic: "indices",
      },
    ],
  });
  mathsPaper.section({
    id: "section-maths-b",
    name: "Section B",
    type: "ESSAY",
    instructions: "<p>Show all your working.</p>",
    questions: [
      {
        id: "q-maths-6",
        question: `<p>Simplify ${tex("\\frac{2x^2 - 8}{x - 2}")} and state the value of ${tex("x")} for which it is undefined.</p>`,
        questionType: "ESSAY", points: 6, difficulty: "HARD", topic: "algebra",
        correctAnswer: `<p>${tex("2(x+2)")}, undefined at ${tex("x=2")}</p>`,
      },
    ],
  });
  const englishPaper = paper1.paper({ id: "paper-english-1", subjectId: english, paper: "general paper" });
  englishPaper.section({
    id: "section-english-comprehension",
    name: "Comprehension",
    instructions: "<p>Read the passage and answer the questions that follow.</p>",
    passage:
      "<p>Every Saturday the village square fills with traders long before the sun is up. Yams arrive stacked on " +
      "bicycles, peppers glow in woven trays, and the smell of roasted corn drifts over the stalls. By noon the " +
      "noise has settled into a steady hum of bargaining, and children dart between the stalls carrying messages " +
      "for their parents.</p>",
    questions: [
      {
        id: "q-english-1",
        question: "<p>When does the market begin to fill?</p>",
        options: ["At noon", "Before sunrise", "In the evening", "On Sunday"],
        correctAnswer: "Before sunrise",
        points: 1, difficulty: "EASY", topic: "comprehension",
      },
      {
        id: "q-english-2",
        question: "<p>The word <em>hum</em> in the passage suggests that the market is</p>",
        options: ["silent", "steadily busy", "closing", "dangerous"],
        correctAnswer: "steadily busy",
        points: 1, difficulty: "MEDIUM", topic: "vocabulary",
      },
      {
        id: "q-english-3",
        question: "<p>Which of these does the passage mention?</p>",
        options: ["Yams", "Peppers", "Roasted corn", "All of the above"],
        correctAnswer: "All of the above",
        points: 1, difficulty: "EASY", topic: "comprehension",
      },
    ],
  });
  englishPaper.section({
    id: "section-english-notice",
    name: "Notice",
    instructions: "<p>Study the notice and answer the question.</p>",
    passageImage: MAP_PASSAGE_IMAGE,
    questions: [
      {
        id: "q-english-4",
        question: "<p>According to the notice, what should shoppers bring?</p>",
        options: ["A basket", "A ticket", "A friend", "None of these"],
        correctAnswer: "A basket",
        points: 1, difficulty: "EASY", topic: "comprehension",
      },
    ],
  });

  // Paper 2: basic science, the whole section on one page, no going back, electives.
  const paper2 = exam.type({
    id: DEMO_IDS.paper2,
    type: "paper 2",
    timeAllowed: 3600,
    settings: {
      navigation: { allowBackNavigation: false, showOneQuestionAtATime: false },
      randomization: { shuffleSubjects: false, shuffleSections: false, shuffleQuestions: false, shuffleOptions: true },
      submission: { autoSubmitOnTimeUp: false },
    },
  });
  const sciencePaper = paper2.paper({ id: "paper-science-2", subjectId: science, paper: "theory", instructions: "<p>Write clearly.</p>" });
  sciencePaper.section({
    id: "section-science-a",
    name: "Section A",
    questions: [
      {
        id: "q-science-1",
        question: "<p>The structure labelled X in the diagram of a plant cell is the</p>",
        image: PLANT_CELL,
        options: ["nucleus", "chloroplast", "cell wall", "vacuole"],
        correctAnswer: "nucleus",
        points: 2, difficulty: "EASY", topic: "cells",
      },
      {
        id: "q-science-2",
        question: `<p>Water boils at ${tex("100^\\circ\\text{C}")} at sea level.</p>`,
        questionType: "TRUE_FALSE",
        options: ["True", "False"],
        correctAnswer: "True",
        points: 1, difficulty: "EASY", topic: "matter",
      },
      {
        id: "q-science-3",
        question: "<p>Which of these is <em>not</em> a source of energy?</p>",
        options: ["The sun", "Wind", "Coal", "None of the above"],
        correctAnswer: "None of the above",
        points: 2, difficulty: "MEDIUM", topic: "energy",
      },
    ],
  });
  sciencePaper.section({
    id: "section-science-c",
    name: "Section C",
    type: "ESSAY",
    instructions: "<p>Answer any two questions.</p>",
    electiveAnswerCount: 2,
    questions: [
      {
        id: "q-science-4", compulsory: false, questionType: "ESSAY", points: 10, difficulty: "MEDIUM", topic: "photosynthesis",
        question: `<p>Describe photosynthesis and write its word equation. You may use ${tex("6CO_2 + 6H_2O \\rightarrow C_6H_{12}O_6 + 6O_2")}.</p>`,
      },
      {
        id: "q-science-5", compulsory: false, questionType: "ESSAY", points: 10, difficulty: "MEDIUM", topic: "matter",
        question: "<p>Explain the three states of matter with one example of each.</p>",
      },
      {
        id: "q-science-6", compulsory: false, questionType: "ESSAY", points: 10, difficulty: "HARD", topic: "energy",
        question: `<p>A 2 kg ball falls 5 m. Using ${tex("E_p = mgh")} with ${tex("g = 10\\,\\text{m/s}^2")}, work out the energy it loses.</p>`,
      },
    ],
  });

  seedEntranceExam(school, entranceSubject, S.dayo, now);
  seedPracticeBank(school, { maths, english, science });
  seedHistory(school, db, { maths, english }, S.ada, jss2, now);
}

function seedEntranceExam(school: SchoolSeed, subjectId: string, applicantId: string, now: number): void {
  const exam = school.exam({
    id: DEMO_IDS.entranceExam,
    name: "2027 entrance examination",
    category: "ENTRANCE",
    targetClass: "JSS 1",
    instructions: "<p>This paper decides admission into JSS 1. Answer every question.</p>",
    cass: { id: "cass-entrance", name: "entrance" },
    term: { id: "term-first-2026", name: "first term" },
    settings: {
      timing: { durationMode: "FLEXIBLE", lateEntryAllowed: true, lateEntryGracePeriod: 0, autoSubmitOnEnd: true, minBriefingWaitSecs: 10 },
      access: { maxAttempts: 1, requireApproval: false, restrictIfFeesOwed: false, allowedClasses: [], allowedStudents: [{ id: applicantId }], excludedStudents: [] },
      behavior: { shuffleQuestions: true, shuffleOptions: true, showOneQuestionAtATime: true, allowBackNavigation: true, randomizePerStudent: true },
      grading: { releaseMode: "SCHEDULED", showScore: true, showCorrectAnswers: false, showStudentAnswers: true },
      security: { preventTabSwitch: true, preventCopyPaste: true, fullscreenMode: true, trackFocusLoss: true, maxViolations: 3, autoSubmitOnViolation: true },
      monitoring: { allowPause: true, allowResume: true, allowForceSubmit: true, allowTimeExtension: true },
    },
    releaseAt: now + 14 * 24 * 3600 * 1000,
    createdAt: now,
  });
  const type = exam.type({ id: DEMO_IDS.entrancePaper, type: "entrance paper", timeAllowed: 2700 });
  for (const code of DEMO_CODES.entrance) type.code(code);
  const paper = type.paper({ id: "paper-entrance", subjectId, paper: "general paper" });
  paper.section({
    id: "section-entrance-a",
    name: "Aptitude",
    questions: [
      { id: "q-entrance-1", question: `<p>What is ${tex("12 \\times 12")}?</p>`, options: ["124", "144", "122", "154"], correctAnswer: "144", points: 1 },
      { id: "q-entrance-2", question: "<p>Choose the word that means the same as <em>rapid</em>.</p>", options: ["slow", "quick", "late", "quiet"], correctAnswer: "quick", points: 1 },
      { id: "q-entrance-3", question: "<p>All squares are rectangles.</p>", questionType: "TRUE_FALSE", options: ["True", "False"], correctAnswer: "True", points: 1 },
      { id: "q-entrance-4", question: "<p>Which shapes have four sides?</p>", options: ["Square", "Rectangle", "Rhombus", "All of the above"], correctAnswer: "All of the above", points: 1 },
    ],
  });
  paper.section({
    id: "section-entrance-b",
    name: "Writing",
    type: "ESSAY",
    questions: [{ id: "q-entrance-5", question: "<p>In a short paragraph, tell us why you want to join this school.</p>", questionType: "ESSAY", points: 5 }],
  });
}

function seedPracticeBank(school: SchoolSeed, subjects: { maths: string; english: string; science: string }): void {
  const bank: [string, string, string[], string, string, string][] = [
    // subject, question, options, answer, topic, explanation
    [subjects.maths, `<p>${tex("7 \\times 8")} = ?</p>`, ["54", "56", "58", "64"], "56", "multiplication", "<p>7 eights are 56.</p>"],
    [subjects.maths, `<p>${tex("\\frac{1}{2} + \\frac{1}{4}")} = ?</p>`, [tex("\\frac{3}{4}"), tex("\\frac{2}{6}"), tex("\\frac{1}{6}"), tex("1")], tex("\\frac{3}{4}"), "fractions", "<p>Use a common denominator of 4.</p>"],
    [subjects.maths, `<p>Simplify ${tex("\\frac{6}{8}")}.</p>`, [tex("\\frac{3}{4}"), tex("\\frac{2}{3}"), tex("\\frac{6}{4}"), tex("\\frac{1}{2}")], tex("\\frac{3}{4}"), "fractions", "<p>Divide top and bottom by 2.</p>"],
    [subjects.maths, `<p>Solve ${tex("2x + 3 = 11")}.</p>`, [tex("x=4"), tex("x=7"), tex("x=5.5"), tex("x=3")], tex("x=4"), "algebra", `<p>${tex("2x = 8")}</p>`],
    [subjects.maths, `<p>Expand ${tex("(x+1)(x+2)")}.</p>`, [tex("x^2+3x+2"), tex("x^2+2"), tex("x^2+2x+3"), tex("2x+3")], tex("x^2+3x+2"), "algebra", "<p>Multiply each term.</p>"],
    [subjects.maths, "<p>How many degrees are in a right angle?</p>", ["45", "90", "180", "360"], "90", "geometry", "<p>A right angle is a quarter turn.</p>"],
    [subjects.maths, "<p>The angles of a triangle add up to</p>", ["90°", "180°", "270°", "360°"], "180°", "geometry", "<p>Always 180°.</p>"],
    [subjects.maths, `<p>${tex("15\\%")} of 200 is</p>`, ["15", "20", "30", "45"], "30", "percentages", "<p>0.15 × 200 = 30.</p>"],
    [subjects.maths, `<p>${tex("2^5")} = ?</p>`, ["10", "25", "32", "64"], "32", "indices", "<p>2×2×2×2×2.</p>"],
    [subjects.maths, "<p>Which of these are even?</p>", ["2", "4", "6", "All of the above"], "All of the above", "number", "<p>Each is divisible by 2.</p>"],
    [subjects.maths, `<p>${tex("\\sqrt{49}")} = ?</p>`, ["6", "7", "8", "9"], "7", "indices", "<p>7 × 7 = 49.</p>"],
    [subjects.maths, "<p>Round 3.476 to one decimal place.</p>", ["3.4", "3.5", "3.48", "3.0"], "3.5", "approximation", "<p>The next digit is 7.</p>"],
    [subjects.english, "<p>Choose the plural of <em>child</em>.</p>", ["childs", "children", "childes", "child"], "children", "grammar", "<p>An irregular plural.</p>"],
    [subjects.english, "<p>Choose the opposite of <em>ancient</em>.</p>", ["old", "modern", "early", "aged"], "modern", "vocabulary", "<p>Ancient means very old.</p>"],
    [subjects.english, "<p>She ___ to school every day.</p>", ["go", "goes", "going", "gone"], "goes", "grammar", "<p>Third person singular.</p>"],
    [subjects.english, "<p>Which word is a noun?</p>", ["quickly", "happiness", "run", "blue"], "happiness", "grammar", "<p>It names a thing.</p>"],
    [subjects.english, "<p>Pick the correctly spelt word.</p>", ["recieve", "receive", "receeve", "riceive"], "receive", "spelling", "<p>i before e except after c.</p>"],
    [subjects.english, "<p>A synonym of <em>brave</em> is</p>", ["timid", "bold", "weak", "shy"], "bold", "vocabulary", "<p>Bold means brave.</p>"],
    [subjects.science, "<p>Which gas do plants take in for photosynthesis?</p>", ["Oxygen", "Carbon dioxide", "Nitrogen", "Hydrogen"], "Carbon dioxide", "photosynthesis", "<p>They give out oxygen.</p>"],
    [subjects.science, "<p>The boiling point of water at sea level is</p>", ["50 °C", "90 °C", "100 °C", "120 °C"], "100 °C", "matter", "<p>At standard pressure.</p>"],
    [subjects.science, "<p>Which organ pumps blood?</p>", ["Lungs", "Liver", "Heart", "Kidney"], "Heart", "human body", "<p>The heart is a muscular pump.</p>"],
    [subjects.science, "<p>Which of these is a renewable source of energy?</p>", ["Coal", "Petrol", "Wind", "Diesel"], "Wind", "energy", "<p>Wind does not run out.</p>"],
    [subjects.science, "<p>Ice is the solid state of</p>", ["oxygen", "water", "salt", "sand"], "water", "matter", "<p>Water freezes at 0 °C.</p>"],
  ];
  bank.forEach(([subjectId, question, options, correctAnswer, topic, explanation], i) =>
    school.bankQuestion({
      id: `bank-${i + 1}`, subjectId, question, options, correctAnswer, topic, explanation, points: 1,
      className: "JSS 2", difficulty: i % 3 === 0 ? "MEDIUM" : "EASY",
    }),
  );
  school.bankQuestion({
    id: "bank-tf-1", subjectId: subjects.science, question: "<p>The moon gives out its own light.</p>", questionType: "TRUE_FALSE",
    options: ["True", "False"], correctAnswer: "False", topic: "space", explanation: "<p>It reflects sunlight.</p>", className: null,
  });
}

/**
 * Earlier papers of Ada's, so the results history has one of each kind to show: released with
 * scores, held until a scheduled date, held with no date set, and released with the scores hidden.
 */
function seedHistory(school: SchoolSeed, db: Db, subjects: { maths: string; english: string }, studentId: string, classId: string, now: number): void {
  const day = 24 * 3600 * 1000;
  const settings = (releaseMode: "IMMEDIATE" | "SCHEDULED", showScore = true): ExamSettings => ({
    ...FIRST_TERM_SETTINGS(classId, "nobody"),
    grading: { releaseMode, showScore, showCorrectAnswers: true, showStudentAnswers: true },
  });
  const insertSession = db.prepare(
    `INSERT INTO exam_sessions (id, student_id, exam_id, exam_type_id, attempt_number, status, shuffle_seed, time_allowed_secs,
       time_used_secs, responses_json, questions_answered, total_questions, handed_in_by, student_handed_in, time_taken_secs,
       created_at, began_at, submitted_at, updated_at) VALUES (?, ?, ?, ?, 1, 'SUBMITTED', ?, ?, ?, ?, ?, ?, 'student', 1, ?, ?, ?, ?, ?)`,
  );
  const insertGrade = db.prepare(
    `INSERT INTO grades (id, session_id, student_id, subject_paper_id, subject_name, attempts, score, total_points, total_questions,
       percentage, created_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)`,
  );

  const papers = [
    {
      key: "midterm", exam: "mid-term test", type: "objective", settings: settings("IMMEDIATE"), releaseAt: null, daysAgo: 35,
      cass: { id: "cass-ca1", name: "continuous assessment 1" }, subject: { id: subjects.maths, name: "Mathematics", paper: "objective" },
      questions: [
        { id: "q-mid-1", question: `<p>${tex("9 + 6")} = ?</p>`, options: ["13", "15", "16", "96"], correctAnswer: "15", answer: "15" },
        { id: "q-mid-2", question: `<p>${tex("12 \\div 4")} = ?</p>`, options: ["2", "3", "4", "8"], correctAnswer: "3", answer: "4" },
      ],
    },
    {
      key: "quiz", exam: "spelling quiz", type: "objective", settings: settings("IMMEDIATE", false), releaseAt: null, daysAgo: 28,
      cass: { id: "cass-quiz", name: "class quiz" }, subject: { id: subjects.english, name: "English Language", paper: "spelling" },
      questions: [
        { id: "q-quiz-1", question: "<p>Which word is spelt correctly?</p>", options: ["recieve", "receive", "receeve", "riceive"], correctAnswer: "receive", answer: "receive" },
      ],
    },
    {
      key: "ca2", exam: "continuous assessment test", type: "objective", settings: settings("SCHEDULED"), releaseAt: null, daysAgo: 21,
      cass: { id: "cass-ca2", name: "continuous assessment 2" }, subject: { id: subjects.maths, name: "Mathematics", paper: "objective" },
      questions: [
        { id: "q-ca2-1", question: `<p>${tex("7 \\times 8")} = ?</p>`, options: ["54", "56", "58", "64"], correctAnswer: "56", answer: "56" },
      ],
    },
    {
      key: "mock", exam: "mock examination", type: "paper 1", settings: settings("SCHEDULED"), releaseAt: now + 7 * day, daysAgo: 15,
      cass: { id: "cass-mock", name: "mock" }, subject: { id: subjects.english, name: "English Language", paper: "general paper" },
      questions: [
        { id: "q-mock-1", question: "<p>Choose the past tense of <em>run</em>.</p>", options: ["runned", "ran", "run", "running"], correctAnswer: "ran", answer: "ran" },
      ],
    },
  ];

  for (const paper of papers) {
    const exam = school.exam({
      id: `exam-${paper.key}-2026`, name: paper.exam, isActive: false, settings: paper.settings, releaseAt: paper.releaseAt,
      cass: paper.cass, term: { id: "term-first-2026", name: "first term" }, createdAt: now - (paper.daysAgo + 5) * day,
    });
    const type = exam.type({ id: `type-${paper.key}`, type: paper.type, timeAllowed: 1800 });
    const subjectPaperId = `paper-${paper.key}-${paper.subject.name === "Mathematics" ? "maths" : "english"}`;
    const sectionId = `section-${paper.key}`;
    type.paper({ id: subjectPaperId, subjectId: paper.subject.id, paper: paper.subject.paper }).section({
      id: sectionId,
      name: "Section A",
      questions: paper.questions.map(({ answer: _answer, ...question }) => ({ ...question, points: 1 })),
    });
    const at = now - paper.daysAgo * day;
    const count = paper.questions.length;
    const score = paper.questions.filter((q) => q.answer === q.correctAnswer).length;
    const responses = paper.questions.map((q) => ({ subjectId: subjectPaperId, sectionId, id: q.id, answer: q.answer }));
    insertSession.run(`session-history-${paper.key}`, studentId, exam.id, type.id, 271828, 1800, 900, JSON.stringify(responses),
      count, count, 900, at, at, at + 900_000, at + 900_000);
    insertGrade.run(`grade-history-${paper.key}`, `session-history-${paper.key}`, studentId, subjectPaperId, paper.subject.name,
      score, count, count, Math.round((score / count) * 10000) / 100, at + 900_000);
  }
}
