// @vitest-environment node
import { ESLint } from "eslint";
import { beforeAll, describe, expect, it } from "vitest";

// The lint rule that keeps pure modules pure is a pattern over file names, so it is checked here
// with planted sources at real and new paths: a pattern that stops matching would otherwise
// pass every lint run in silence.
const eslint = new ESLint({ cwd: new URL("../..", import.meta.url).pathname });

beforeAll(() => eslint.lintText("", { filePath: "src/components/exam/briefing/shuffle.ts" }), 120_000);

async function restrictedImports(filePath: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath });
  return result.messages.filter((m) => m.ruleId === "@typescript-eslint/no-restricted-imports").map((m) => m.message);
}

const react = 'import { useState } from "react";\nexport const planted = useState;\n';
const redux = 'import { createSlice } from "@reduxjs/toolkit";\nexport const planted = createSlice;\n';
const apollo = 'import { gql } from "@apollo/client";\nexport const planted = gql;\n';
const socket = 'import { io } from "socket.io-client";\nexport const planted = io;\n';

describe("pure modules", () => {
  it.each([
    ["the shuffle", "src/components/exam/briefing/shuffle.ts", react],
    ["the save payload", "src/components/exam/submission/savePayload.ts", redux],
    ["isAnswered", "src/components/exam/screen/answers.ts", apollo],
    ["a record", "src/records/responses.ts", socket],
    ["a new module in a new screen folder", "src/components/someNewScreen/someRule.ts", react],
    ["a shared helper", "src/helpers/SafeJSONParse.ts", react],
  ])("%s may not import React, Redux or the network", async (_name, path, code) => {
    expect(await restrictedImports(path, code)).toHaveLength(1);
  });

  it.each([
    ["the store", 'import { setResult } from "../../../store/ExamStore";\nexport const planted = setResult;\n'],
    ["the GraphQL client", 'import { getGraphQLClient } from "../../query/client";\nexport const planted = getGraphQLClient;\n'],
    ["a screen's documents", 'import { SAVE_EXAM_SESSION } from "./operations";\nexport const planted = SAVE_EXAM_SESSION;\n'],
  ])("may take types from %s but not values", async (_name, code) => {
    const path = "src/components/exam/submission/savePayload.ts";
    expect(await restrictedImports(path, code)).toHaveLength(1);
    expect(await restrictedImports(path, code.replace("import {", "import type {").replace(/\nexport const .*\n/, "\n"))).toEqual([]);
  });
});

describe("the modules that connect", () => {
  it.each([
    ["a hook", "src/components/exam/submission/useAutosave.ts", react],
    ["a component", "src/components/exam/ExamScreen.tsx", redux],
    ["a screen's documents", "src/components/exam/submission/operations.ts", apollo],
    ["the live channel", "src/components/query/liveChannel.ts", socket],
    ["a test", "src/components/exam/briefing/shuffle.test.ts", react],
  ])("%s may", async (_name, path, code) => {
    expect(await restrictedImports(path, code)).toEqual([]);
  });
});
