#!/bin/sh
# Builds one libFuzzer target per DSP file parser with clang++ and runs each briefly.
#   scripts/fuzz-dspload.sh [SECONDS_EACH] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the parsers call:
# settings, error log, runtime); it is configured and built when missing.
set -eu
SECS=${1:-20}
BUILD=${2:-}
. "$(dirname "$0")/lib/fuzz.sh"
fuzz_libs tarvik_corelib tarvik_sim tarvik_link tarvik_common
for t in param_file ad603 numbers code_file filter_list filter_file; do
  echo "== fuzz_$t"
  clang++ $FUZZ_FLAGS $(pkg-config --cflags Qt6Core Qt6SerialPort) \
    "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/core/params.cpp" "$ROOT/dspload/load_image.cpp" \
    $LIBS $(pkg-config --libs Qt6Core Qt6SerialPort) -o "$OUT/fuzz_$t"
  mkdir -p "$OUT/corpus_$t"
  case $t in
    param_file) cp "$ROOT/data/vale-demo/DemoUser.kvx" "$ROOT/data/vale-demo/Filters/xparams.kvx" "$OUT/corpus_$t/" ;;
    ad603) cp "$ROOT/data/vale-demo/Filters/AD603.dat" "$OUT/corpus_$t/" ;;
    code_file) cp "$ROOT/data/vale-demo/TARDEMO.kvx" "$OUT/corpus_$t/" ;;
    filter_list) cp "$ROOT/data/vale-demo/Filters/filters.kvx" "$OUT/corpus_$t/" ;;
    filter_file) cp "$ROOT/data/vale-demo/Filters/lowpass.dat" "$OUT/corpus_$t/" ;;
    numbers) printf '0.125' > "$OUT/corpus_$t/x"; printf '$1F' > "$OUT/corpus_$t/h" ;;
  esac
  fuzz_run "$t" 40000
done
echo "all parsers fuzzed for ${SECS}s each without a finding"
