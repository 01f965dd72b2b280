import { gql } from "@apollo/client";

// The sign-in operations of the sign-in screen, asking only for what a renewed sign-in needs: the
// token, and the student's id to check that the same student came back.
export const STUDENT_LOGIN_AGAIN = gql`
  mutation studentLogin($studentId: String!, $password: String!) {
    studentLogin(studentId: $studentId, password: $password) {
      token
      student {
        id
      }
    }
  }
`;

export const REDEEM_EXAM_CODE_AGAIN = gql`
  mutation redeemExamCode($input: RedeemExamCodeInput!) {
    redeemExamCode(input: $input) {
      token
      student {
        id
      }
    }
  }
`;

export interface SignInAgainData {
  studentLogin?: { token: string; student: { id: string } } | null;
  redeemExamCode?: { token: string; student: { id: string } } | null;
}
