#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${TARVIK_TEST_BUILD:-build-asan}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON "${launcher[@]}" >/dev/null
ninja -C "$build"
export QT_QPA_PLATFORM=offscreen
# Leak checking is on, with no suppressions.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j2
# Each parser fuzzer runs briefly (its script builds it with clang and libFuzzer).
for f in scripts/fuzz-*.sh; do [ -e "$f" ] && bash "$f" 5; done
# The release package built from this clone, installed and used on a clean Debian 12
# (a line says so when it is skipped, and why).
bash scripts/install-test.sh
