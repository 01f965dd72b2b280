import { gql } from "@apollo/client";

/** Reports one violation at once; `autoSubmitted` tells that the server has just handed the exam in. */
export const REPORT_VIOLATION = gql`
  mutation reportViolation($input: ReportViolationInput!) {
    reportViolation(input: $input) {
      violations
      autoSubmitted
    }
  }
`;
