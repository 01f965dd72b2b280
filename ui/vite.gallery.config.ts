import { defineConfig, mergeConfig } from "vitest/config";
import base from "./vite.config";

// The component gallery used by browser tests; built apart from the shipped UI.
export default mergeConfig(
  base,
  defineConfig({
    root: "gallery",
    publicDir: false,
    build: { outDir: "../dist-gallery", emptyOutDir: true },
  }),
);
