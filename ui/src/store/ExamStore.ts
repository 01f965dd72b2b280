import { createSlice, original, type PayloadAction } from "@reduxjs/toolkit";

import type { ExamMeta, ExamResult, QuestionPaper, Responses } from "../records/examRecords";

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

/** An answer as a save carried it to the server. */
export interface SavedAnswer {
  id: string;
  answer: string | null;
}

export interface AnswersSavedPayload {
  sessionId: string;
  /** Every answer the save carried, as the server acknowledged it. */
  carried: readonly SavedAnswer[];
  /** When the acknowledgement arrived, in ms since the epoch. */
  at: number;
}

export interface HandedInPayload {
  sessionId: string | null | undefined;
  result: ExamResult;
}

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
    /**
     * The server acknowledged a save of `sessionId`. The answers stay owed (dirty) while any of
     * them differs from what that save carried: changed while it was on its way. The per-session
     * record of unsaved answers follows in the storage mirror (`unsavedAnswers.ts`).
     */
    answersSaved(state, action: PayloadAction<AnswersSavedPayload>) {
      const { sessionId, carried, at } = action.payload;
      state.lastSyncedAt = at;
      if (state.exam.sessionId !== sessionId) return;
      const confirmed = new Map(carried.map((entry) => [entry.id, entry.answer]));
      // Read from the state as it came in: the walk changes nothing and needs no draft copies.
      const responses = original(state)?.responses ?? state.responses;
      state.isDirty = responses.some((entries) =>
        entries.some((section) => section.some((entry) => confirmed.get(entry.id) !== entry.answer)),
      );
    },
    /** The paper of `sessionId` was handed in and `result` came back; no answer is owed any more. */
    handedIn(state, action: PayloadAction<HandedInPayload>) {
      state.result = action.payload.result;
    },
    setPaused(state, action: PayloadAction<boolean>) {
      state.paused = action.payload;
    },
    setDirty(state, action: PayloadAction<boolean>) {
      state.isDirty = action.payload;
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
  answersSaved,
  handedIn,
  setPaused,
  setDirty,
  resetExam,
} = examSlice.actions;
export const examReducer = examSlice.reducer;
