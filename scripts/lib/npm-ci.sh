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
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
cp "$dir/package-lock.json" "$stamp"
