import { gql } from "@apollo/client";

export const FLAG_QUESTION = gql`
  mutation flagQuestion($input: FlagQuestionInput!) {
    flagQuestion(input: $input) {
      success
      message
    }
  }
`;
