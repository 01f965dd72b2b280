import { useCallback, useEffect, useLayoutEffect } from "react";
import { shownPreferences } from "../../store/PreferencesStore";
import { useAppDispatch, useAppSelector } from "../../store/Store";
import { DEFAULT_EXAM_PREFERENCES, type ExamPreferences, type ExamPreferencesPatch } from "../../records/examPreferences";
import { fetchExamPreferences, retryUnsentPreferencesNow, startExamPreferences, updateExamPreferences } from "./examPreferencesSync";

export interface ExamPreferencesAccess {
  preferences: ExamPreferences;
  /** Changes some fields; answers true when the server took the change. */
  update: (patch: ExamPreferencesPatch) => Promise<boolean>;
  /** No server answer yet, and one is awaited. */
  loading: boolean;
  /** An update is on its way. */
  saving: boolean;
}

/**
 * The signed-in student's answering choices, for a screen that uses them: asks the server once
 * when the screen is shown (the local copy serves meanwhile), and sends changes still owed to it
 * when the web view comes back online.
 */
export function useExamPreferences(): ExamPreferencesAccess {
  const dispatch = useAppDispatch();
  const studentId = useAppSelector((state) => state.student.student.id);
  const belongs = useAppSelector((state) => state.preferences.studentId === studentId);
  const preferences = useAppSelector((state) => state.preferences);

  // Before the first paint, so the previous student's values or the defaults never show.
  useLayoutEffect(() => {
    dispatch(startExamPreferences());
  }, [studentId, dispatch]);

  useEffect(() => {
    if (typeof studentId !== "string" || studentId === "") return;
    void dispatch(fetchExamPreferences());
    const online = () => void dispatch(retryUnsentPreferencesNow());
    window.addEventListener("online", online);
    return () => window.removeEventListener("online", online);
  }, [studentId, dispatch]);

  const update = useCallback((patch: ExamPreferencesPatch) => dispatch(updateExamPreferences(patch)), [dispatch]);
  return {
    preferences: belongs ? shownPreferences(preferences) : DEFAULT_EXAM_PREFERENCES,
    update,
    loading: !belongs || preferences.loading,
    saving: preferences.saving > 0,
  };
}
