import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// Pure modules compute; they never reach for the view, store or network libraries.
const pureModules = [
  "src/components/helpers/casing.ts",
  "src/components/ui/textFieldRules.ts",
  "src/components/ui/dateText.ts",
  "src/components/ui/calculator/evaluate.ts",
  "src/components/ui/calculator/calculatorState.ts",
  "src/components/ui/floatingWindow/toolLayout.ts",
  "src/components/portal/statusCard.ts",
  "src/lib/**/*.ts",
  "src/components/exam/records/*.ts",
  "src/components/helpers/sanitise.ts",
  "src/components/helpers/renderMath.ts",
  "src/components/query/liveChannelState.ts",
  "src/components/query/liveSessionFeed.ts",
  "src/components/hooks/internetStatus.ts",
  "src/components/hooks/hostBridge.ts",
  "src/components/hooks/useUpdateCheckState.ts",
  "src/components/exam/clock/clockCount.ts",
  "src/components/exam/live/liveOverride.ts",
  "src/components/exam/security/securityRules.ts",
  "src/components/result/gradeTable.ts",
  "src/components/result/reviewOutcome.ts",
  "src/components/result/reviewList.ts",
  "src/components/ui/inputs/richEditor/answerHtml.ts",
  "src/components/ui/inputs/richEditor/textCounts.ts",
  "src/components/ui/inputs/richEditor/pasteRules.ts",
  "src/components/ui/inputs/richEditor/palette.ts",
  "src/components/ui/inputs/richEditor/formulas.ts",
  "src/components/ui/inputs/richEditor/mathDialog.ts",
  "src/components/ui/inputs/richEditor/markRules.ts",
  "src/components/ui/inputs/richEditor/mathSymbols.ts",
  "src/components/ui/inputs/richEditor/wordPaste.ts",
];

export default tseslint.config(
  { ignores: ["dist", "dist-gallery", "dist-e2e*", "node_modules", "coverage"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  { files: ["scripts/**/*.mjs", "*.config.{js,ts}"], languageOptions: { globals: globals.node } },
  {
    files: pureModules,
    ignores: ["**/*.test.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["react", "react-*", "react/*"], message: "Pure modules do not import React." },
            { group: ["@reduxjs/*", "@apollo/*", "socket.io-client"], message: "Pure modules do not import the store or network." },
          ],
        },
      ],
    },
  },
);
