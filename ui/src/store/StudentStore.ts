import { createSlice, type PayloadAction } from "@reduxjs/toolkit";

/** The student record as the server returned it at sign-in; its shapes belong to the sign-in screen. */
export type StudentRecord = Record<string, unknown>;

export interface StudentState {
  student: StudentRecord;
}

const studentSlice = createSlice({
  name: "student",
  initialState: { student: {} } as StudentState,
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
