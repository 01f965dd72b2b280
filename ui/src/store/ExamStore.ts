import { createSlice, type PayloadAction } from "@reduxjs/toolkit";

import type { ExamMeta, ExamResult, QuestionPaper, Responses } from "../components/exam/records/examRecords";

export interface ExamState {
  exam: ExamMeta;
  questions: QuestionPaper;
  responses: Responses;
  /** Seconds left; null after `setExam` with a meta that carries no time. */
  time: number | null;
  /** `{}` (no grades) until a paper is handed in. */
  result: ExamResult;
  paused: boolean;
  isDirty: boolean;
  lastSyncedAt: number | null;
}

export const initialExamState: ExamState = {
  exam: {},
  questions: [],
  responses: [],
  time: 0,
  result: {},
  paused: false,
  isDirty: false,
  lastSyncedAt: null,
};

export interface SetResponsePayload {
  subject: number;
  section: number;
  question: number;
  response: string | null;
}

const examSlice = createSlice({
  name: "exam",
  initialState: initialExamState,
  reducers: {
    setExam(state, action: PayloadAction<ExamMeta>) {
      state.exam = action.payload;
      state.time = typeof action.payload.time === "number" ? action.payload.time : null;
    },
    setExamQuestions(state, action: PayloadAction<QuestionPaper>) {
      state.questions = action.payload;
    },
    setResponses(state, action: PayloadAction<Responses>) {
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
    setResult(state, action: PayloadAction<ExamResult>) {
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
