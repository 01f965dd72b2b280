import { gql } from "@apollo/client";

export const SAVE_EXAM_SESSION = gql`
  mutation saveExamSession($input: SaveExamSessionInput!) {
    saveExamSession(input: $input) {
      id
    }
  }
`;

/** The close flush's query, sent as this exact text outside the GraphQL client. */
export const CLOSE_FLUSH_QUERY =
  "mutation saveExamSession($input: SaveExamSessionInput!) { saveExamSession(input: $input) { id } }";

export const SUBMIT_RESPONSE = gql`
  mutation submitResponse($input: SubmitExamResponseInput!) {
    submitResponse(input: $input) {
      grades {
        attempts
        id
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
      timeTaken
    }
  }
`;

/**
 * This session's result, for a hand-in the server already holds (its own at the violation limit,
 * or an earlier answer of ours lost on the way back).
 */
export const MY_EXAM_RESULT = gql`
  query MyExamResult($sessionId: ID!) {
    myExamResult(sessionId: $sessionId) {
      sessionId
      grades {
        attempts
        id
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
