import { fileURLToPath } from "node:url";
import { defineConfig, mergeConfig } from "vitest/config";
import base from "./vite.config";

const page = (name: string) => fileURLToPath(new URL(`./gallery/${name}`, import.meta.url));

// The component gallery used by browser tests; built apart from the shipped UI. Each page is its
// own entry: the shared surfaces, and the content view's sanitiser check.
export default mergeConfig(
  base,
  defineConfig({
    root: "gallery",
    publicDir: false,
    build: {
      outDir: "../dist-gallery",
      emptyOutDir: true,
      rolldownOptions: {
        input: {
          index: page("index.html"),
          sanitiser: page("sanitiser.html"),
          editor: page("editor.html"),
          live: page("live.html"),
          "editor-floor": page("editor-floor.html"),
        },
      },
    },
  }),
);
