import { describe, expect, it } from "vitest";
import { getHostBridge, getHostTestSettings, parseDownloadEvent, parseUpdateCheckAnswer } from "./hostBridge";
import { fakeHostBridge, updateRecord } from "../../../tests/helpers/hostBridgeFake";

describe("getHostBridge", () => {
  const { bridge } = fakeHostBridge();
  it.each([
    ["marker and bridge", { __CBT_HOST__: true, __CBT_BRIDGE__: bridge }, bridge],
    ["bridge without the marker", { __CBT_BRIDGE__: bridge }, null],
    ["a marker that is not exactly true", { __CBT_HOST__: "true", __CBT_BRIDGE__: bridge }, null],
    ["marker without a bridge", { __CBT_HOST__: true }, null],
    ["a bridge without invoke", { __CBT_HOST__: true, __CBT_BRIDGE__: { Channel: class {} } }, null],
    ["a plain browser", {}, null],
  ])("%s", (_name, scope, expected) => {
    expect(getHostBridge(scope)).toBe(expected);
  });
});

describe("getHostTestSettings", () => {
  it.each([
    ["none given", {}, {}],
    ["a retry schedule", { __CBT_TEST_SETTINGS__: { submitRetryDelaysSecs: [1, 1, 2] } }, { submitRetryDelaysSecs: [1, 1, 2] }],
    ["an empty schedule", { __CBT_TEST_SETTINGS__: { submitRetryDelaysSecs: [] } }, {}],
    ["a wait of no time", { __CBT_TEST_SETTINGS__: { submitRetryDelaysSecs: [1, 0] } }, {}],
    ["a fraction of a second", { __CBT_TEST_SETTINGS__: { submitRetryDelaysSecs: [0.5] } }, {}],
    ["waits given as texts", { __CBT_TEST_SETTINGS__: { submitRetryDelaysSecs: ["1"] } }, {}],
    ["more than ten retries", { __CBT_TEST_SETTINGS__: { submitRetryDelaysSecs: Array(11).fill(1) } }, {}],
    ["settings that are not an object", { __CBT_TEST_SETTINGS__: "[1]" }, {}],
    ["an unknown setting", { __CBT_TEST_SETTINGS__: { saveEveryMs: 1 } }, {}],
  ])("%s", (_name, scope, expected) => {
    expect(getHostTestSettings(scope)).toEqual(expected);
  });
});

describe("parseUpdateCheckAnswer", () => {
  it.each([
    ["null", null, null],
    ["a whole record", updateRecord("1.0.3", "Notes"), updateRecord("1.0.3", "Notes")],
    ["date and body null", { rid: 4, currentVersion: "1.0.2", version: "1.0.3", date: null, body: null, rawJson: {} }, { rid: 4, currentVersion: "1.0.2", version: "1.0.3", date: null, body: null, rawJson: {} }],
  ])("reads %s", (_name, value, expected) => {
    expect(parseUpdateCheckAnswer(value)).toEqual(expected);
  });

  it.each([
    ["no rid", { version: "1.0.3" }],
    ["no version", { rid: 1 }],
    ["empty version", { rid: 1, version: "" }],
    ["a text", "1.0.3"],
  ])("refuses %s", (_name, value) => {
    expect(() => parseUpdateCheckAnswer(value)).toThrow("not an update");
  });
});

describe("parseDownloadEvent", () => {
  it.each([
    [{ event: "Started", data: { contentLength: 1200 } }, { event: "Started", data: { contentLength: 1200 } }],
    [{ event: "Started", data: { contentLength: null } }, { event: "Started", data: { contentLength: null } }],
    [{ event: "Started" }, { event: "Started", data: { contentLength: null } }],
    [{ event: "Progress", data: { chunkLength: 65536 } }, { event: "Progress", data: { chunkLength: 65536 } }],
    [{ event: "Progress", data: { chunkLength: -1 } }, null],
    [{ event: "Progress" }, null],
    [{ event: "Finished" }, { event: "Finished" }],
    [{ event: "Paused" }, null],
    ["Finished", null],
  ])("%j gives %j", (value, expected) => {
    expect(parseDownloadEvent(value)).toEqual(expected);
  });
});
