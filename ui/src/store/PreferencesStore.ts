import { createSlice, type PayloadAction } from "@reduxjs/toolkit";
import {
  DEFAULT_EXAM_PREFERENCES,
  stillUnsent,
  type ExamPreferences,
  type ExamPreferencesPatch,
} from "../records/examPreferences";
import { logout } from "./StudentStore";

/**
 * The signed-in student's answering choices. Not mirrored by the store: their local copies are
 * written by the preference intents (`components/hooks/examPreferencesSync`).
 */
export interface PreferencesState {
  /** The student these belong to; null before the first use. */
  studentId: string | null;
  /** The server's last answer, or the starting value before one. */
  confirmed: ExamPreferences;
  /** Changes made on this computer that the server has not taken yet; shown over `confirmed`. */
  unsent: ExamPreferencesPatch;
  /** No server answer has arrived for this student and one is awaited. */
  loading: boolean;
  /** Updates on their way. */
  saving: number;
}

export const initialPreferencesState: PreferencesState = {
  studentId: null,
  confirmed: { ...DEFAULT_EXAM_PREFERENCES },
  unsent: {},
  loading: false,
  saving: 0,
};

const preferencesSlice = createSlice({
  name: "preferences",
  initialState: initialPreferencesState,
  reducers: {
    /** A new student's starting value and the changes still owed to the server from an earlier visit. */
    preferencesStarted(
      _state,
      action: PayloadAction<{ studentId: string; preferences: ExamPreferences; unsent: ExamPreferencesPatch }>,
    ) {
      return { ...initialPreferencesState, ...action.payload, confirmed: action.payload.preferences };
    },
    preferencesLoading(state, action: PayloadAction<boolean>) {
      state.loading = action.payload;
    },
    /** The server's answer to a read; changes not yet taken stay shown over it and are sent again. */
    preferencesAnswered(state, action: PayloadAction<ExamPreferences>) {
      state.confirmed = action.payload;
      state.loading = false;
    },
    /** The student changed some fields on this computer. */
    preferencesChanged(state, action: PayloadAction<ExamPreferencesPatch>) {
      state.unsent = { ...state.unsent, ...action.payload };
    },
    /** The server took `sent` and answered with `answer`; later changes stay unsent. */
    preferencesSaved(state, action: PayloadAction<{ sent: ExamPreferencesPatch; answer: ExamPreferences }>) {
      state.confirmed = action.payload.answer;
      state.unsent = stillUnsent(state.unsent, action.payload.sent);
      state.loading = false;
    },
    /**
     * The server refused `sent` for good: it is not sent again, but stays shown until the server's
     * next answer replaces it.
     */
    preferencesRefused(state, action: PayloadAction<ExamPreferencesPatch>) {
      const sent = action.payload;
      const kept = stillUnsent(state.unsent, sent);
      const dropped = Object.fromEntries(Object.entries(state.unsent).filter(([field]) => !(field in kept)));
      state.confirmed = { ...state.confirmed, ...dropped };
      state.unsent = kept;
    },
    savingChanged(state, action: PayloadAction<1 | -1>) {
      state.saving = Math.max(0, state.saving + action.payload);
    },
  },
  extraReducers: (builder) => builder.addCase(logout, () => initialPreferencesState),
});

export const {
  preferencesStarted,
  preferencesLoading,
  preferencesAnswered,
  preferencesChanged,
  preferencesSaved,
  preferencesRefused,
  savingChanged,
} = preferencesSlice.actions;
export const preferencesReducer = preferencesSlice.reducer;

/** What the student sees: the server's values with this computer's unsent changes over them. */
export function shownPreferences(state: PreferencesState): ExamPreferences {
  return { ...state.confirmed, ...state.unsent };
}
