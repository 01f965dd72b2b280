import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// Unmount what each test drew, so views and their timers never leak into the next test.
afterEach(() => cleanup());

// `waitFor` and `findBy…` give up after this long; their 1 s default is short for a busy computer,
// where a screen may be slow without being wrong.
configure({ asyncUtilTimeout: 5000 });
