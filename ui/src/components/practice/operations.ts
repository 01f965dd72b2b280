import { gql } from "@apollo/client";

export const CANONICAL_CLASS_NAMES = gql`
  query canonicalClassNames($system: String) {
    canonicalClassNames(system: $system)
  }
`;

export const GENERATE_PRACTICE_EXAM = gql`
  mutation generatePracticeExam($input: GeneratePracticeExamInput!) {
    generatePracticeExam(input: $input) {
      examMeta {
        name
        type
        practiceMode
        practiceKind
        subjectId
        timed
        time
        initialTime
      }
      questions {
        id
        subject {
          id
          name
        }
        paper
        totalQuestions
        sections {
          id
          name
          instructions
          passage
          passageImage
          type
          electiveAnswerCount
          questions {
            id
            question
            options
            questionType
            points
            compulsory
            section
            difficulty
            image
            topic
            video
          }
        }
      }
    }
  }
`;

export const SCORE_PRACTICE_EXAM = gql`
  mutation scorePracticeExam($input: ScorePracticeExamInput!) {
    scorePracticeExam(input: $input) {
      grades {
        id
        subject {
          name
        }
        percentage
        totalPoints
        totalQuestions
        attempts
      }
      responses {
        id
        question
        questionType
        studentAnswer
        correctAnswer
        isCorrect
        explanation
        points
      }
      timeTaken
    }
  }
`;
