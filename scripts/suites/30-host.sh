#!/usr/bin/env bash
# The desktop host's C++: a warning-free build, the formatting check, the unit tests, and a short
# bounded libFuzzer run of the request resolver. Needs no npm: the unit tests pack a small
# fixture of a UI build.
set -euo pipefail
cd "$(dirname "$0")/../.."

echo "--- formatting"
git ls-files 'host/*.cpp' 'host/*.h' |
  xargs clang-format --style=file:host/.clang-format --dry-run --Werror

echo "--- build (warnings are errors)"
cmake -S . -B build/host-tests -DCMAKE_BUILD_TYPE=Release -DCBT_BUILD_UI=OFF \
  -DCBT_UI_DIST="$PWD/host/tests/fixtures/ui-build" -DCBT_WARNINGS_AS_ERRORS=ON > /dev/null
cmake --build build/host-tests -j2 --target cbt-tests cbt-update-tests

echo "--- unit tests"
ctest --test-dir build/host-tests --output-on-failure -j2

echo "--- fuzzing the request resolver (bounded)"
CC=clang CXX=clang++ cmake -S . -B build/host-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCBT_FUZZ=ON > /dev/null
cmake --build build/host-fuzz -j2 --target cbt-request-fuzzer
corpus=build/host-fuzz/corpus
mkdir -p "$corpus"
build/host-fuzz/host/cbt-request-fuzzer -max_total_time="${CBT_FUZZ_SECONDS:-30}" -max_len=4096 \
  -print_final_stats=1 "$corpus" host/fuzz/corpus 2>&1 | tail -n 12

echo "--- fuzzing the updater's manifest and signature parsers (bounded)"
cmake --build build/host-fuzz -j2 --target cbt-update-manifest-fuzzer cbt-update-minisign-fuzzer
for target in manifest minisign; do
  corpus=build/host-fuzz/update-$target
  mkdir -p "$corpus"
  build/host-fuzz/host/cbt-update-$target-fuzzer -max_total_time="${CBT_UPDATE_FUZZ_SECONDS:-10}" -max_len=8192 \
    -print_final_stats=1 "$corpus" "host/fuzz/update_${target}_corpus" 2>&1 | tail -n 3
done
