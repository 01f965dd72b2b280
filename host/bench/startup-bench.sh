#!/usr/bin/env bash
# Runs the start-up and memory benchmark on a virtual display with a window manager.
#   host/bench/startup-bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build -j2 --target tav-cbt tav-cbt-automation cbt-bare-webview > /dev/null 2>&1
display=140
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
openbox > /dev/null 2>&1 &
openbox=$!
trap 'kill $openbox $xvfb 2>/dev/null || true' EXIT
sleep 0.5
node host/bench/startup_bench.mjs "${1:-7}"
