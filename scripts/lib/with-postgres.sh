#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster on loopback, and removes the cluster after.
# Usage: scripts/lib/with-postgres.sh <command> [args...]
# The command finds the cluster in CBT_TEST_POSTGRES_URL (a superuser URL of its "postgres"
# database, password-free, reachable only from this machine). PostgreSQL refuses to run as root;
# under root the cluster runs as "nobody".
set -euo pipefail
bindir=""
for dir in /usr/lib/postgresql/*/bin; do
  if [ -x "$dir/pg_ctl" ]; then bindir="$dir"; fi
done
if [ -z "$bindir" ]; then
  echo "PostgreSQL is not installed (Debian package postgresql; scripts/setup-system installs it)." >&2
  exit 1
fi
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --); fi

data=$(mktemp -d /tmp/cbt-postgres.XXXXXX)
chmod 700 "$data"
if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$data"; fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')

stop() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$data/cluster" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$data"
}
trap stop EXIT
# A stop by signal must still take the cluster down.
trap "exit 143" INT TERM

"${as_owner[@]}" "$bindir/initdb" -D "$data/cluster" -U cbt --auth=trust -E UTF8 --locale=C.UTF-8 >"$data/initdb.log" 2>&1 ||
  { cat "$data/initdb.log" >&2; exit 1; }
# A test cluster: durability is worth nothing here, speed is.
"${as_owner[@]}" "$bindir/pg_ctl" -D "$data/cluster" -l "$data/server.log" -w \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $data -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
  start >/dev/null || { cat "$data/server.log" >&2; exit 1; }

export CBT_TEST_POSTGRES_URL="postgres://cbt@127.0.0.1:$port/postgres"
"$@"
