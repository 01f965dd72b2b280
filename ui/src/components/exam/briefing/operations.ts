import { gql } from "@apollo/client";

export const START_EXAM_SESSION = gql`
  mutation startExamSession($input: StartExamSessionInput!) {
    startExamSession(input: $input) {
      sessionId
      timeAllowedSecs
      extraTimeSecs
      timeUsedSecs
      responses {
        subjectId
        sectionId
        id
        answer
      }
      lastTarget {
        subject
        section
        question
      }
      status
      shuffleSeed
      createdAt
      minBriefingWaitSecs
      briefingWaitRemainingSecs
      closesInSecs
    }
  }
`;

export const EXAM_QUESTIONS = gql`
  query examQuestions($input: GetExamQuestionsInput!) {
    examQuestions(input: $input) {
      id
      instructions
      paper
      sections {
        id
        instructions
        name
        passage
        passageImage
        type
        electiveAnswerCount
        questions {
          compulsory
          difficulty
          id
          image
          options
          points
          question
          questionType
          section
          topic
          video
        }
      }
      subject {
        id
        name
      }
      totalQuestions
    }
  }
`;

export const BEGIN_EXAM_SESSION = gql`
  mutation beginExamSession($input: BeginExamSessionInput!) {
    beginExamSession(input: $input) {
      sessionId
      timeAllowedSecs
      extraTimeSecs
      timeUsedSecs
      closesInSecs
      responses {
        subjectId
        sectionId
        id
        answer
      }
      lastTarget {
        subject
        section
        question
      }
      status
    }
  }
`;

export interface StartedSession {
  sessionId?: string | null;
  timeAllowedSecs?: number | null;
  extraTimeSecs?: number | null;
  timeUsedSecs?: number | null;
  responses?: { subjectId: string; sectionId: string; id: string; answer: string | null }[] | null;
  lastTarget?: { subject: number; section: number; question: number } | null;
  status?: string | null;
  shuffleSeed?: number | null;
  minBriefingWaitSecs?: number | null;
  briefingWaitRemainingSecs?: number | null;
  closesInSecs?: number | null;
}
