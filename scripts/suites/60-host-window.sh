#!/usr/bin/env bash
# The real host window under Xvfb with a window manager, driven by WebKit's own WebDriver: the
# packed UI at the app origin, the bridge, link hand-off, restart with local storage kept, the
# self-update from a loopback HTTPS release server into a later test build, and a
# screenshot of the sign-in route (e2e/screenshots/host-sign-in.png); the exam road from sign-in to
# the result's review (e2e/lib/examRoad.mjs, the scenario the browser suite walks too); a server gone
# for good, the answers saved to a sealed file through the host and imported by the server
# (e2e/screenshots/host-answer-file-*.png); and the Linux package,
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

. scripts/lib/virtual-display.sh
virtual_display_start
trap virtual_display_stop EXIT

# A hung window would otherwise hold the whole test command.
timeout 900 node --test --test-concurrency=1 $(ls e2e/host/*.test.mjs | grep -v -e '/exam-road\.test\.mjs$' -e '/answer-file\.test\.mjs$')

timeout 420 node --test e2e/host/exam-road.test.mjs

timeout 300 node --test e2e/host/answer-file.test.mjs
