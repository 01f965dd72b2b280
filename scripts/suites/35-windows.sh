#!/usr/bin/env bash
# The Windows host, cross-compiled with mingw-w64 in build/windows: the display-free tests (the
# host library, the updater, the installer hand-over with a stand-in setup program) run under
# wine. Its libraries are compiled from Debian's sources once and kept
# (host/packaging/windows/dependencies.cmake). CBT_WINDOWS_PACKAGE=1 also builds the executable
# and the setup program, checks the executable's resources, and installs and removes the setup
# program under wine (host/packaging/windows/test-setup.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/windows
echo "--- cross build (warnings are errors)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/host/cmake/mingw-w64-x86_64.cmake" \
  -DCBT_BUILD_UI=OFF -DCBT_UI_DIST="$PWD/host/tests/fixtures/ui-build" -DCBT_WARNINGS_AS_ERRORS=ON > /dev/null
targets=(cbt-tests cbt-update-tests cbt-windows-tests)
[ "${CBT_WINDOWS_PACKAGE:-0}" = 1 ] && targets+=(tav-cbt tav-cbt-setup)
cmake --build "$build" -j2 --target "${targets[@]}"

# Wine keeps its own Windows folder; a private one per build folder, made on first use.
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  echo "--- preparing wine"
  wineboot --init > /dev/null 2>&1
  wineserver --wait
fi

echo "--- tests under wine"
ctest --test-dir "$build" --output-on-failure -R '^windows-cbt-'

if [ "${CBT_WINDOWS_PACKAGE:-0}" = 1 ]; then
  echo "--- the executable's resources"
  ctest --test-dir "$build" --output-on-failure -R '^windows-executable-'
  echo "--- the setup program under wine"
  host/packaging/windows/test-setup.sh "$build"
fi
