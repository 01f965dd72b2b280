import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

// Unmount what each test drew, so views and their timers never leak into the next test.
afterEach(() => cleanup());
