#!/usr/bin/env bash
# Builds and tests Tarvik with only some of its subsystems (TARVIK_SUBSYSTEMS): the
# foundation alone (the empty set) and one small set. Each must configure, build and pass
# its own tests; the frame's items of the subsystems left out stay disabled.
#   scripts/subset-test.sh [SET ...]     a set is a ;-separated list, "" the empty one
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then set -- "" "trxpanel;cat;memories"; fi
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
for set in "$@"; do
  name=${set//;/-}
  build="build-subset-${name:-none}"
  echo "== subsystems: ${set:-(none)} in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON \
    -DTARVIK_SUBSYSTEMS="$set" "${launcher[@]}" >/dev/null
  ninja -C "$build"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$build" --output-on-failure -j2
done
