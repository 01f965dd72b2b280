import { gql } from "@apollo/client";

/** Records on the server that the signed-in student has dismissed the exam guide. */
export const DISMISS_EXAM_GUIDE = gql`
  mutation dismissExamGuide {
    dismissExamGuide {
      id
      hasSeenExamGuide
    }
  }
`;
