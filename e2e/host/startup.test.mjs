// The shipped host ends with a fatal error when its window and web view cannot be created.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { makeHostEnvironment } from "./lib/hostEnvironment.mjs";

const shipped = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../build/host/tav-cbt");

test("no display: the host ends with a fatal error instead of running windowless", () => {
  const desktop = makeHostEnvironment();
  try {
    const env = { ...desktop.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(shipped, [], { env, encoding: "utf8", timeout: 20000 });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /TAV CBT: the display could not be opened/);
  } finally {
    desktop.remove();
  }
});
