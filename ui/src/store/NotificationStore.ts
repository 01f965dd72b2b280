import { createSlice, type PayloadAction } from "@reduxjs/toolkit";
import type { NotificationKind } from "../helpers/notification";

export type { NotificationKind };

export interface NotificationState {
  notify: boolean;
  result: NotificationKind | "";
  message: string;
}

const initialNotification: NotificationState = { notify: false, result: "", message: "" };

const notificationSlice = createSlice({
  name: "notification",
  initialState: initialNotification,
  reducers: {
    setNotification(state, action: PayloadAction<{ result: NotificationKind; message: string }>) {
      state.notify = true;
      state.result = action.payload.result;
      state.message = action.payload.message;
    },
    resetNotification() {
      return initialNotification;
    },
  },
});

export const { setNotification, resetNotification } = notificationSlice.actions;
export const notificationReducer = notificationSlice.reducer;
