#!/usr/bin/env bash
# The reference exam server: lint and type check, then the tests, which run the real server on loopback
# ports over fresh SQLite files and drive it with HTTP requests and Socket.IO clients.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/lib/npm-ci.sh server
cd server
echo "--- lint and type check"
npm run --silent lint
npm run --silent typecheck
echo "--- tests"
npm test
