#!/usr/bin/env bash
# Installs a folder's npm packages from its lock file with `npm ci`, unless the installed set
# already matches that lock file. Usage: scripts/lib/npm-ci.sh <folder>
set -euo pipefail
dir="$1"
stamp="$dir/node_modules/.installed-lock"
if [ -f "$stamp" ] && cmp -s "$dir/package-lock.json" "$stamp"; then
  exit 0
fi
echo "npm ci in $dir"
# Native modules (better-sqlite3) are compiled against the headers that the installed Node.js
# ships; without this node-gyp would try to download them, and this network may not allow it.
node_prefix=$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")
if [ -f "$node_prefix/include/node/node.h" ]; then
  export npm_config_nodedir="$node_prefix"
else
  echo "note: no Node.js headers under $node_prefix/include/node; native modules may need a download" >&2
fi
if ! (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error); then
  echo "npm ci failed in $dir: its packages could not be installed from the lock file" \
    "(is the npm registry reachable, and are Node.js's headers installed?)" >&2
  exit 1
fi
cp "$dir/package-lock.json" "$stamp"
