import js from "@eslint/js";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["node_modules", "data"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.ts"],
    languageOptions: { globals: globals.node },
    rules: {
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    // Tests read loosely typed GraphQL answers; naming every shape would only restate the schema.
    files: ["test/**/*.ts"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
  {
    // The grading rules and the answer key stay on the server side of the domain layer: resolvers
    // shape answers through the services, never through SQL of their own.
    files: ["src/resolvers/**/*.ts"],
    rules: {
      "no-restricted-imports": ["error", { patterns: [{ group: ["better-sqlite3"], message: "Resolvers go through the domain services." }] }],
    },
  },
);
