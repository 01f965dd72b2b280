import { gql } from "@apollo/client";

export const EXAM_INFO = gql`
  query exam($input: ExamInfoQueryInput!) {
    exam(input: $input) {
      cass {
        id
        name
      }
      id
      instructions
      name
      term {
        id
        name
      }
      isFinalized
      acceptResponses
      examCategory
      targetClass
      settings {
        timing {
          durationMode
          lateEntryAllowed
          lateEntryGracePeriod
          autoSubmitOnEnd
          minBriefingWaitSecs
        }
        access {
          maxAttempts
          requireApproval
          restrictIfFeesOwed
          allowedClasses {
            id
          }
          allowedStudents {
            id
          }
          excludedStudents {
            id
          }
        }
        behavior {
          shuffleQuestions
          shuffleOptions
          showOneQuestionAtATime
          allowBackNavigation
          randomizePerStudent
        }
        grading {
          releaseMode
          showScore
          showCorrectAnswers
          showStudentAnswers
        }
        security {
          preventTabSwitch
          preventCopyPaste
          fullscreenMode
          trackFocusLoss
          maxViolations
          autoSubmitOnViolation
        }
        monitoring {
          allowPause
          allowResume
          allowForceSubmit
          allowTimeExtension
        }
      }
      types {
        id
        isActive
        questions {
          id
          paper
          subject {
            name
            id
          }
          totalQuestions
        }
        timeAllowed
        type
        settings {
          navigation {
            allowBackNavigation
            showOneQuestionAtATime
          }
          randomization {
            shuffleSubjects
            shuffleSections
            shuffleQuestions
            shuffleOptions
          }
          submission {
            autoSubmitOnTimeUp
          }
        }
      }
    }
  }
`;

export const EXISTING_SESSION = gql`
  query existingSession($examType: ID!, $student: ID!) {
    existingSession(examType: $examType, student: $student) {
      sessionId
      status
      attemptNumber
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
      override {
        extraTime
        attemptLimit
        allowAccess
      }
    }
  }
`;
