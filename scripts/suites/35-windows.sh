#!/usr/bin/env bash
# The Windows host, cross-compiled with mingw-w64 in build/windows: the display-free tests (the
# host library, the updater, the installer hand-over with a stand-in setup program) run under
# wine; the executable's resources are read from the file; the setup program installs, the
# installed host is started (it ends with its message: wine has no WebView2 runtime) and the
# uninstaller removes it, under wine (host/packaging/windows/test-setup.sh). Its libraries are
# compiled from Debian's sources once and kept (host/packaging/windows/dependencies.cmake).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/windows
echo "--- cross build (warnings are errors)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/host/cmake/mingw-w64-x86_64.cmake" \
  -DCBT_BUILD_UI=OFF -DCBT_UI_DIST="$PWD/host/tests/fixtures/ui-build" -DCBT_WARNINGS_AS_ERRORS=ON > /dev/null
cmake --build "$build" -j2 --target cbt-tests cbt-update-tests cbt-windows-tests tav-cbt tav-cbt-setup

# Wine keeps its own Windows folder; a private one per build folder, made on first use.
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  echo "--- preparing wine"
  wineboot --init > /dev/null 2>&1
  wineserver --wait
fi

echo "--- tests under wine"
ctest --test-dir "$build" --output-on-failure -R '^windows-cbt-'

echo "--- the executable's resources"
ctest --test-dir "$build" --output-on-failure -R '^windows-executable-'

echo "--- the setup program under wine"
host/packaging/windows/test-setup.sh "$build"
