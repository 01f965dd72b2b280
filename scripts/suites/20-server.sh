#!/usr/bin/env bash
# The reference exam server: lint and type check, then the tests, which run the real server on loopback
# ports and drive it with HTTP requests and Socket.IO clients: once over fresh SQLite files, once
# over fresh databases of a throwaway PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/lib/npm-ci.sh server
cd server
echo "--- lint and type check"
npm run --silent lint
npm run --silent typecheck
echo "--- tests on SQLite"
npm test
echo "--- tests on PostgreSQL"
../scripts/lib/with-postgres.sh npm test
