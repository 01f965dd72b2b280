import { createSlice, type PayloadAction } from "@reduxjs/toolkit";
import type { StudentRecord } from "../records/examRecords";

export interface StudentState {
  /** `{}` when no one is signed in. */
  student: StudentRecord;
}

const initialStudentState: StudentState = { student: {} };

const studentSlice = createSlice({
  name: "student",
  initialState: initialStudentState,
  reducers: {
    setStudent(state, action: PayloadAction<StudentRecord>) {
      state.student = action.payload;
    },
    logout(state) {
      state.student = {};
    },
  },
});

export const { setStudent, logout } = studentSlice.actions;
export const studentReducer = studentSlice.reducer;
