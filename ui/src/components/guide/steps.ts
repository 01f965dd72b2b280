/** The illustrations a step of the exam guide may carry. */
export type GuideSnippet = "navigation" | "sampleQuestion" | "timer" | "violation";

export interface GuideStep {
  title: string;
  body: string;
  snippet?: GuideSnippet;
}

/** The guide's steps, in order. */
export const STEPS: readonly GuideStep[] = [
  {
    title: "Welcome to the CBT exam",
    body: "This short guide walks you through the exam interface before you sit a real assessment. It only takes a minute.",
  },
  {
    title: "Navigating questions",
    body: "Use the question list to jump between questions, or the Next/Previous buttons. Some exams don't allow going back once you move on — check the rules on the briefing page before you begin.",
    snippet: "navigation",
  },
  {
    title: "Answering & flagging",
    body: "Select your answer for multiple-choice questions, or type your response for written questions. You can mark a question to review later before submitting.",
    snippet: "sampleQuestion",
  },
  {
    title: "Timer & submitting",
    body: "A countdown timer runs once you click Begin Exam on the briefing page. Submit manually when you're done, or the exam auto-submits when time runs out.",
    snippet: "timer",
  },
  {
    title: "Exam rules",
    body: "Switching tabs, copying/pasting, or leaving fullscreen may be recorded as a violation, depending on what your school has enabled. The briefing page lists exactly which rules apply to your exam.",
    snippet: "violation",
  },
];
