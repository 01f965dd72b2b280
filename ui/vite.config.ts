import { parse } from "graphql";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// Build-time addresses of the peers. Other tooling builds the UI with exactly these names, so they
// are read from the environment here and nowhere else.
const addresses = {
  CBT_EXAM_SERVER_URL: process.env.CBT_EXAM_SERVER_URL || "http://127.0.0.1:4000",
  CBT_LIVE_SERVER_URL: process.env.CBT_LIVE_SERVER_URL || "http://127.0.0.1:4000",
  CBT_PROBE_PRIMARY_URL: process.env.CBT_PROBE_PRIMARY_URL || "http://127.0.0.1:4000/generate_204",
  CBT_PROBE_FALLBACK_URL: process.env.CBT_PROBE_FALLBACK_URL || "http://127.0.0.1:4000/cdn-cgi/trace",
};

/**
 * The GraphQL documents of the `operations.ts` modules, written with the client's `gql` tag, are
 * parsed here at build time into the syntax trees the tag would make in the page. The page then
 * needs no GraphQL parser in its first script, and parses nothing at start-up. A document that
 * splices values in (`${…}`) is left to the tag.
 */
function parsedDocuments(): Plugin {
  return {
    name: "parsed-graphql-documents",
    enforce: "pre",
    transform(code, id) {
      if (!/\/src\/.*\/operations\.ts$/.test(id) || !code.includes("gql`")) return null;
      let spliced = false;
      const parsed = code.replace(/\bgql`([^`]*)`/g, (whole, text: string) => {
        if (text.includes("${")) {
          spliced = true;
          return whole;
        }
        return JSON.stringify(parse(text, { noLocation: true }));
      });
      // The tag's import goes too: left in, it would bring the client's whole entry module.
      return spliced ? parsed : parsed.replace(/^import \{ gql \} from "@apollo\/client";\n/m, "");
    },
  };
}

export default defineConfig({
  plugins: [parsedDocuments()],
  publicDir: "assets",
  define: Object.fromEntries(
    Object.entries(addresses).map(([name, value]) => [`__${name}__`, JSON.stringify(value)]),
  ),
  oxc: { jsx: { runtime: "automatic" } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "static",
    // The host packs every file; inlining small fonts would only grow the script.
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        entryFileNames: "static/js/[name]-[hash].js",
        chunkFileNames: "static/js/[name]-[hash].js",
        assetFileNames: (info) =>
          info.names.some((n) => n.endsWith(".css"))
            ? "static/css/[name]-[hash][extname]"
            : "static/media/[name]-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "tests/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    setupFiles: ["tests/setup.ts"],
    // The bound only ends a hung test; the tests wait for conditions, and on a busy computer a
    // screen's first render in jsdom has taken longer than the default 5 s.
    testTimeout: 30_000,
  },
});
