#!/usr/bin/env bash
# Runs the start-up and memory benchmark on a virtual display with a window manager.
#   host/bench/startup-bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build -j2 --target tav-cbt tav-cbt-automation cbt-bare-webview > /dev/null 2>&1
. scripts/lib/virtual-display.sh
virtual_display_start
trap virtual_display_stop EXIT
node host/bench/startup_bench.mjs "${1:-7}"
