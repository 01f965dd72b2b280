import { createSlice, type PayloadAction } from "@reduxjs/toolkit";

/** "warning": a question before handing in; "error": a failed submission or a retry countdown. */
export type StatusType = "" | "warning" | "error";

export interface StatusState {
  notify: boolean;
  message: string;
  type: StatusType;
  /** Cards opened since the page loaded; never lowered. */
  retries: number;
}

const initialStatus: StatusState = { notify: false, message: "", type: "", retries: 0 };

const statusSlice = createSlice({
  name: "status",
  initialState: initialStatus,
  reducers: {
    setStatus(state, action: PayloadAction<{ message: string; type: StatusType }>) {
      state.notify = true;
      state.message = action.payload.message;
      state.type = action.payload.type;
      state.retries += 1;
    },
    /** Changes the text of the card already shown (a countdown), without counting a new card. */
    updateStatusMessage(state, action: PayloadAction<string>) {
      state.message = action.payload;
    },
    resetStatus(state) {
      state.notify = false;
      state.message = "";
      state.type = "";
    },
  },
});

export const { setStatus, updateStatusMessage, resetStatus } = statusSlice.actions;
export const statusReducer = statusSlice.reducer;
