#!/usr/bin/env bash
# The real host window under Xvfb with a window manager, driven by WebKit's own WebDriver: the
# packed UI at the app origin, the bridge, link hand-off, restart with local storage kept, the
# self-update from a loopback HTTPS release server into a later test build, and a
# screenshot of the sign-in route (e2e/screenshots/host-sign-in.png); and the Linux package,
# installed with apt-get, started from its desktop entry and purged again
# (e2e/screenshots/package-sign-in.png). Builds the UI, packs it, builds the automation-enabled
# test host (never shipped) with warnings as errors, and the package with CPack.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The close test runs a real exam against the reference server.
./scripts/lib/npm-ci.sh ui
./scripts/lib/npm-ci.sh server

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCBT_BUILD_UI=ON -DCBT_UI_DIST="$PWD/ui/dist" \
  -DCBT_WARNINGS_AS_ERRORS=ON > /dev/null
cmake --build build -j2 --target tav-cbt tav-cbt-automation tav-cbt-automation-next cbt_packaging_files
rm -rf build/package
(cd build && cpack -G DEB > /dev/null)

display=120
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
openbox > /dev/null 2>&1 &
openbox=$!
trap 'kill $openbox $xvfb 2>/dev/null || true' EXIT
sleep 0.5

# A hung window would otherwise hold the whole test command.
timeout 600 node --test --test-concurrency=1 e2e/host/
