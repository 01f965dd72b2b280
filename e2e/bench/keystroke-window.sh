#!/usr/bin/env bash
# The keystroke benchmark in the host's own window (e2e/bench/keystroke-window.mjs). The bare
# editor page must load in the same window at the app's origin, so this builds a test host whose
# packed UI also holds that page (build/bench-floor; never shipped), then runs the benchmark under a
# virtual display. Needs the UI as the host packs it (ui/dist) and the gallery (ui/dist-gallery):
# the window suite and the browser suite build them. KEYSTROKES and BLOCK pass through.
set -euo pipefail
cd "$(dirname "$0")/../.."

packed=build/bench-floor/ui
rm -rf "$packed"
mkdir -p "$packed"
cp -r ui/dist/. "$packed"
cp ui/dist-gallery/editor-floor.html "$packed"
cp -rn ui/dist-gallery/static/. "$packed/static"
cmake -S . -B build/bench-floor -DCMAKE_BUILD_TYPE=Release -DCBT_BUILD_UI=OFF -DCBT_UI_DIST="$PWD/$packed" > /dev/null
cmake --build build/bench-floor -j2 --target tav-cbt-automation > /dev/null

. scripts/lib/virtual-display.sh
virtual_display_start
trap virtual_display_stop EXIT
CBT_TEST_HOST="$PWD/build/bench-floor/host/tav-cbt-automation" node e2e/bench/keystroke-window.mjs
