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
# Once more under a locale whose decimal separator is a comma (de_DE.UTF-8, which the
# build makes in $build/locale): numbers in files, on the wire and in the windows keep
# their ".". Not the whole suite again (505 tests, 18 minutes on a busy two-core
# machine), but every binary whose code reads or writes a number with a fraction: the
# INI reader and the number helpers (common, core), the EEMEM image with its time offset
# (config), the RTC registers (hardware), the calibration watts (calib), the parameter
# files' multipliers and the DSP panel's values (dspload, dsppanel), the CAT server's
# replies (cat), the debug monitor's refresh period (debug) and the memories' frequencies
# in MHz, typed and in CSV files (memories): about 300 tests, about a third
# of that time. The others move whole numbers and bytes only (link, sim, trxpanel), or
# text whose dates follow the locale by design (reports, projects, update, app).
# Leak checking is off here only: glibc's setlocale keeps a few bytes of LOCPATH for
# good, and the run above has checked our own code for leaks.
LOCPATH="$(cd "$build" && pwd)/locale" LC_ALL=de_DE.UTF-8 ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
  ctest --test-dir "$build" --output-on-failure -j2 \
  -L '^(common|core|config|hardware|calib|dspload|dsppanel|cat|debug|memories)_tests$'
# The foundation alone and one small set of subsystems build and pass their tests.
bash scripts/subset-test.sh
# Each parser fuzzer runs briefly (its script builds it with clang and libFuzzer).
for f in scripts/fuzz-*.sh; do [ -e "$f" ] && bash "$f" 5; done
# The release package built from this clone, installed and used on a clean Debian 12
# (a line says so when it is skipped, and why).
bash scripts/install-test.sh
