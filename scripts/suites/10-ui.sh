#!/usr/bin/env bash
# The UI: lint, type check, unit and component tests, then the production build the browser and
# host suites use.
set -euo pipefail
./scripts/lib/npm-ci.sh ui
cd ui
npm run --silent lint
npm run --silent typecheck
npx vitest run
npm run --silent build > /dev/null
npm run --silent size
