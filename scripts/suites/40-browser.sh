#!/usr/bin/env bash
# Browser tests: Debian's Chromium driven by playwright-core against the UI and the reference exam
# server. The UI is built for the test server's port into ui/dist-e2e. Screenshots land in
# e2e/screenshots/.
set -euo pipefail
./scripts/lib/npm-ci.sh ui
./scripts/lib/npm-ci.sh e2e
./scripts/lib/npm-ci.sh server
port="${CBT_E2E_SERVER_PORT:-4517}"
(
  cd ui
  CBT_EXAM_SERVER_URL="http://127.0.0.1:$port" \
  CBT_LIVE_SERVER_URL="http://127.0.0.1:$port" \
  CBT_PROBE_PRIMARY_URL="http://127.0.0.1:$port/generate_204" \
  CBT_PROBE_FALLBACK_URL="http://127.0.0.1:$port/cdn-cgi/trace" \
    npx vite build --outDir dist-e2e --logLevel error
  CBT_EXAM_SERVER_URL="http://127.0.0.1:$port" CBT_LIVE_SERVER_URL="http://127.0.0.1:$port" CBT_PROBE_PRIMARY_URL="http://127.0.0.1:$port/generate_204" CBT_PROBE_FALLBACK_URL="http://127.0.0.1:$port/cdn-cgi/trace" npm run --silent build:gallery -- --logLevel error
)
cd e2e
CBT_E2E_SERVER_PORT="$port" npm test
