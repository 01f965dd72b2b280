// The practice setup's server side:
//
//   const { classNames, loadingClasses, loadClassNames, generate, generating } = usePracticeSetup();
//   loadClassNames()        // the class list, asked for once
//   generate(input)         // compiles a paper; on success seeds it and opens the exam screen;
//                           // answers the form error text otherwise
import { useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "react-redux";
import { useNavigate } from "react-router";
import { beginPractice, PRACTICE_NO_ROOM } from "../../store/practiceExam";
import type { AppStore } from "../../store/Store";
import { serverMessage } from "../../helpers/graphqlErrors";
import { runMutation, runQuery } from "../query/client";
import type { ExamMeta, QuestionPaper } from "../../records/examRecords";
import { CANONICAL_CLASS_NAMES, GENERATE_PRACTICE_EXAM } from "./operations";
import { GENERATE_FAILED, type GeneratePracticeExamInput } from "./practiceSetupRules";

/** The education system whose class names the class choice offers. */
export const CLASS_NAME_SYSTEM = "Nigerian System";

export interface PracticeSetupServer {
  classNames: string[] | null;
  loadingClasses: boolean;
  loadClassNames: () => void;
  generating: boolean;
  generate: (input: GeneratePracticeExamInput) => Promise<string | null>;
}

export function usePracticeSetup(): PracticeSetupServer {
  const store = useStore() as AppStore;
  const navigate = useNavigate();
  const [classNames, setClassNames] = useState<string[] | null>(null);
  const [loadingClasses, setLoadingClasses] = useState(false);
  const asked = useRef(false);
  const [generating, setGenerating] = useState(false);
  const sending = useRef(false);
  const left = useRef(false);
  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
    };
  }, []);

  const loadClassNames = useCallback(() => {
    if (asked.current) return;
    asked.current = true;
    setLoadingClasses(true);
    void runQuery<{ canonicalClassNames: string[] }>(CANONICAL_CLASS_NAMES, { variables: { system: CLASS_NAME_SYSTEM } }).then(
      ({ data, error }) => {
        if (left.current) return;
        setLoadingClasses(false);
        if (error || !Array.isArray(data?.canonicalClassNames)) {
          // The student keeps their own class; pressing again asks once more.
          console.error("Could not load class names:", error);
          asked.current = false;
          return;
        }
        setClassNames(data.canonicalClassNames.filter((n): n is string => typeof n === "string"));
      },
    );
  }, []);

  const generate = useCallback(
    async (input: GeneratePracticeExamInput): Promise<string | null> => {
      if (sending.current) return null;
      sending.current = true;
      setGenerating(true);
      const { data, error } = await runMutation<{
        generatePracticeExam: { examMeta: ExamMeta; questions: QuestionPaper };
      }>(GENERATE_PRACTICE_EXAM, { variables: { input } });
      sending.current = false;
      if (left.current) return null;
      setGenerating(false);
      const compiled = data?.generatePracticeExam;
      if (error || !compiled) return (error && serverMessage(error)) || GENERATE_FAILED;
      if (!beginPractice(store, compiled.examMeta, compiled.questions)) return PRACTICE_NO_ROOM;
      navigate("/exam");
      return null;
    },
    [store, navigate],
  );

  return { classNames, loadingClasses, loadClassNames, generating, generate };
}
