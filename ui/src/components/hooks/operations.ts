import { gql } from "@apollo/client";

export const MY_EXAM_PREFERENCES = gql`
  query MyExamPreferences {
    myExamPreferences {
      autoAdvance
      askAboutAutoAdvance
      skipTutorial
    }
  }
`;

export const UPDATE_MY_EXAM_PREFERENCES = gql`
  mutation UpdateMyExamPreferences($input: ExamPreferencesInput!) {
    updateMyExamPreferences(input: $input) {
      autoAdvance
      askAboutAutoAdvance
      skipTutorial
    }
  }
`;
