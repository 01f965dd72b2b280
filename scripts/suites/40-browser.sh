#!/usr/bin/env bash
# Browser tests: Debian's Chromium driven by playwright-core against the built UI (and, where a
# test needs it, the reference exam server). Screenshots land in e2e/screenshots/.
set -euo pipefail
./scripts/lib/npm-ci.sh ui
./scripts/lib/npm-ci.sh e2e
if [ ! -f ui/dist/index.html ]; then npm --prefix ui run --silent build > /dev/null; fi
npm --prefix ui run --silent build:gallery > /dev/null
cd e2e
npm test
