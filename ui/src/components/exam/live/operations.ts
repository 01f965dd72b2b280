import { gql } from "@apollo/client";

/** The session's figures fetched again after the live channel comes back, to catch missed overrides. */
export const EXISTING_SESSION_RESYNC = gql`
  query existingSession($examType: ID!, $student: ID!) {
    existingSession(examType: $examType, student: $student) {
      sessionId
      status
      timeAllowedSecs
      extraTimeSecs
      timeUsedSecs
    }
  }
`;
