import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// Pure modules compute; they never reach for the view, store or network libraries. Every `.ts`
// module of the UI is one (a new rule, record or algorithm is covered the day it is written), apart
// from the kinds below, which exist to connect to React, the store or the network. A `.tsx` file is
// a component and may import anything.
const pureModules = ["src/components/**/*.ts", "src/helpers/**/*.ts", "src/lib/**/*.ts", "src/records/**/*.ts"];
const notPure = [
  "**/*.test.ts",
  // Hooks are named `use…`, and only they may import React.
  "**/use*.ts",
  // The GraphQL documents the UI sends, written with the client's `gql`.
  "**/operations.ts",
  // The network layer: the GraphQL client and the code that makes it, its transport, the live
  // channel, and the sorting of the client's errors into transient and permanent.
  "src/components/query/client.ts",
  "src/components/query/graphqlClient.ts",
  "src/components/query/transportLink.ts",
  "src/components/query/liveChannel.ts",
  "src/helpers/graphqlErrors.ts",
  // Steps that send or dispatch and are not hooks: signing out, renewing the sign-in inside an
  // exam, taking a hand-in's result, scoring a practice attempt, the answering preferences'
  // intents.
  "src/components/login/logout.ts",
  "src/components/exam/signInAgain/signInAgain.ts",
  "src/components/exam/submission/handIn.ts",
  "src/components/practice/practiceScoring.ts",
  "src/components/hooks/examPreferencesSync.ts",
  // A pure step with the one-line hook that mounts it, kept beside it.
  "src/components/exam/security/linkLock.ts",
  "src/components/guide/reopenExamGuide.ts",
];

const elsewhere = " A hook is named `use….ts`; another module that must send or dispatch is named in `notPure` (eslint.config.js).";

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
    ignores: notPure,
    rules: {
      "@typescript-eslint/no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["react", "react-*", "react/*"], message: `Pure modules do not import React.${elsewhere}` },
            { group: ["@reduxjs/*", "@apollo/*", "socket.io-client"], message: `Pure modules do not import the store or network.${elsewhere}` },
            {
              regex: "(^|/)(store/|query/(client|transportLink|liveChannel)$|operations$)",
              allowTypeImports: true,
              message: `Pure modules take the store's and the network's types only (\`import type\`), never their values.${elsewhere}`,
            },
          ],
        },
      ],
    },
  },
);
