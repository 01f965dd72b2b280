import { gql } from "@apollo/client";

/** The signed-in student's handed-in papers, newest first as the server orders them. */
export const MY_EXAM_RESULTS = gql`
  query MyExamResults {
    myExamResults {
      sessionId
      examName
      paperName
      submittedAt
      released
      releasesOn
      percentage
    }
  }
`;

/** One handed-in paper of the signed-in student, as far as the school releases it; null for any other id. */
export const MY_EXAM_RESULT = gql`
  query MyExamResult($sessionId: ID!) {
    myExamResult(sessionId: $sessionId) {
      sessionId
      examName
      paperName
      submittedAt
      released
      releasesOn
      showScore
      showCorrectAnswers
      grades {
        id
        attempts
        subject {
          name
        }
        percentage
        totalPoints
        totalQuestions
      }
      review {
        id
        subjectName
        paper
        sectionName
        number
        question
        questionType
        options
        studentAnswer
        answered
        correctAnswer
        explanation
        feedback
        isCorrect
        score
        maxScore
        pending
      }
    }
  }
`;
