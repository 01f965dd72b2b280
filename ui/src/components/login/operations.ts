import { gql } from "@apollo/client";
import type { ExamMeta, StudentRecord } from "../../records/examRecords";

export const STUDENT_LOGIN = gql`
  mutation studentLogin($studentId: String!, $password: String!) {
    studentLogin(studentId: $studentId, password: $password) {
      token
      student {
        class {
          section
          class {
            id
            class
          }
        }
        department
        dob
        firstName
        hasSeenExamGuide
        id
        image
        isExternalCandidate
        lastName
        studentId
        school {
          branding {
            logo
          }
          name
          activeExam {
            id
            instructions
            types {
              id
              timeAllowed
              type
            }
          }
          activeEntranceExam {
            id
            instructions
            targetClass
            settings {
              access {
                allowedClasses {
                  id
                }
              }
            }
            types {
              id
              timeAllowed
              type
            }
          }
          educationSystem {
            classes
          }
          id
        }
        subjects {
          id
          name
        }
        sex
      }
    }
  }
`;

export const REDEEM_EXAM_CODE = gql`
  mutation redeemExamCode($input: RedeemExamCodeInput!) {
    redeemExamCode(input: $input) {
      token
      student {
        firstName
        id
        image
        isExternalCandidate
        lastName
        studentId
        school {
          branding {
            logo
          }
          name
          id
        }
      }
      examMeta {
        name
        instructions
        examId
        type
        examTypeId
        typeSettings {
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
        cass {
          id
          name
        }
        term {
          id
          name
        }
        settings {
          timing {
            durationMode
            lateEntryAllowed
            lateEntryGracePeriod
            autoSubmitOnEnd
            minBriefingWaitSecs
          }
          behavior {
            shuffleQuestions
            shuffleOptions
            showOneQuestionAtATime
            allowBackNavigation
            randomizePerStudent
          }
          security {
            preventTabSwitch
            preventCopyPaste
            fullscreenMode
            trackFocusLoss
            maxViolations
            autoSubmitOnViolation
          }
        }
        questionIds
      }
    }
  }
`;

export interface StudentLoginData {
  studentLogin: { token: string; student: StudentRecord } | null;
}

export interface RedeemExamCodeData {
  redeemExamCode: { token: string; student: StudentRecord; examMeta: ExamMeta } | null;
}
