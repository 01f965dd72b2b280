import { createSlice, type PayloadAction } from "@reduxjs/toolkit";

import type { ExamMeta } from "../components/exam/records/examRecords";

export type { ExamMeta };

/** One answer entry of the responses (the three-level list parallel to the paper). */
export interface ResponseEntry {
  subjectId?: string;
  sectionId?: string;
  id?: string;
  answer?: unknown;
}

export interface ExamState {
  exam: ExamMeta;
  questions: unknown[];
  responses: ResponseEntry[][][];
  /** Seconds left; null after `setExam` with a meta that carries no time. */
  time: number | null;
  result: unknown;
  paused: boolean;
  isDirty: boolean;
  lastSyncedAt: number | null;
}

export const initialExamState: ExamState = {
  exam: {},
  questions: [],
  responses: [],
  time: 0,
  result: [],
  paused: false,
  isDirty: false,
  lastSyncedAt: null,
};

export interface SetResponsePayload {
  subject: number;
  section: number;
  question: number;
  response: unknown;
}

const examSlice = createSlice({
  name: "exam",
  initialState: initialExamState,
  reducers: {
    setExam(state, action: PayloadAction<ExamMeta>) {
      state.exam = action.payload;
      state.time = typeof action.payload.time === "number" ? action.payload.time : null;
    },
    setExamQuestions(state, action: PayloadAction<unknown[]>) {
      state.questions = action.payload;
    },
    setResponses(state, action: PayloadAction<ResponseEntry[][][]>) {
      state.responses = action.payload;
    },
    setResponse(state, action: PayloadAction<SetResponsePayload>) {
      const { subject, section, question, response } = action.payload;
      const entry = state.responses[subject]?.[section]?.[question];
      if (entry === undefined) {
        // Answering a question the responses do not hold would silently drop the answer; say so.
        console.error("setResponse: no response entry at", subject, section, question);
        return;
      }
      state.responses[subject][section][question] = { ...entry, answer: response };
      state.isDirty = true;
    },
    setTimeLeft(state, action: PayloadAction<number>) {
      state.time = action.payload;
    },
    setResult(state, action: PayloadAction<unknown>) {
      state.result = action.payload;
    },
    setPaused(state, action: PayloadAction<boolean>) {
      state.paused = action.payload;
    },
    setDirty(state, action: PayloadAction<boolean>) {
      state.isDirty = action.payload;
    },
    setLastSyncedAt(state, action: PayloadAction<number | null>) {
      state.lastSyncedAt = action.payload;
    },
    resetExam() {
      return initialExamState;
    },
  },
});

export const {
  setExam,
  setExamQuestions,
  setResponses,
  setResponse,
  setTimeLeft,
  setResult,
  setPaused,
  setDirty,
  setLastSyncedAt,
  resetExam,
} = examSlice.actions;
export const examReducer = examSlice.reducer;
