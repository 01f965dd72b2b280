import { GraphQLScalarType, Kind } from "graphql";
import { exam } from "./Query/exam.js";
import { existingSession } from "./Query/existingSession.js";
import { examQuestions } from "./Query/examQuestions.js";
import { myExamPreferences } from "./Query/myExamPreferences.js";
import { myExamResults } from "./Query/myExamResults.js";
import { myExamResult } from "./Query/myExamResult.js";
import { canonicalClassNames } from "./Query/canonicalClassNames.js";
import { studentLogin } from "./Mutation/studentLogin.js";
import { redeemExamCode } from "./Mutation/redeemExamCode.js";
import { startExamSession } from "./Mutation/startExamSession.js";
import { beginExamSession } from "./Mutation/beginExamSession.js";
import { saveExamSession } from "./Mutation/saveExamSession.js";
import { submitResponse } from "./Mutation/submitResponse.js";
import { reportViolation } from "./Mutation/reportViolation.js";
import { flagQuestion } from "./Mutation/flagQuestion.js";
import { updateMyExamPreferences } from "./Mutation/updateMyExamPreferences.js";
import { generatePracticeExam } from "./Mutation/generatePracticeExam.js";
import { scorePracticeExam } from "./Mutation/scorePracticeExam.js";
import { dismissExamGuide } from "./Mutation/dismissExamGuide.js";

const DateTime = new GraphQLScalarType({
  name: "DateTime",
  serialize: (value) => (value instanceof Date ? value.toISOString() : String(value)),
  parseValue: (value) => String(value),
  parseLiteral: (ast) => (ast.kind === Kind.STRING ? ast.value : null),
});

export const resolvers = {
  DateTime,
  Query: { exam, existingSession, examQuestions, myExamPreferences, myExamResults, myExamResult, canonicalClassNames },
  Mutation: {
    studentLogin,
    redeemExamCode,
    startExamSession,
    beginExamSession,
    saveExamSession,
    submitResponse,
    reportViolation,
    flagQuestion,
    updateMyExamPreferences,
    generatePracticeExam,
    scorePracticeExam,
    dismissExamGuide,
  },
};
