#!/bin/sh
# Builds one libFuzzer target per DSP file parser with clang++ and runs each briefly.
#   scripts/fuzz-dspload.sh [SECONDS_EACH] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the parsers call:
# settings, error log, runtime); it is configured and built when missing.
set -eu
SECS=${1:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$ROOT/build-fuzz-libs}
OUT=${FUZZ_OUT:-/tmp/tarvik-fuzz}
mkdir -p "$OUT"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_BENCH=OFF >/dev/null
fi
ninja -C "$BUILD" tarvik_corelib tarvik_sim tarvik_link tarvik_common >/dev/null
QT_CFLAGS=$(pkg-config --cflags Qt6Core Qt6SerialPort)
QT_LIBS=$(pkg-config --libs Qt6Core Qt6SerialPort)
LIBS="$BUILD/core/libtarvik_corelib.a $BUILD/sim/libtarvik_sim.a $BUILD/link/libtarvik_link.a $BUILD/common/libtarvik_common.a"
[ -f "$BUILD/sim/libtarvik_sim.a" ] || ninja -C "$BUILD" tarvik_sim >/dev/null
FLAGS="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I$ROOT $QT_CFLAGS"
for t in param_file ad603 numbers code_file filter_list filter_file; do
  echo "== fuzz_$t"
  clang++ $FLAGS "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/dspload/params.cpp" "$ROOT/dspload/load_image.cpp" \
    $LIBS $QT_LIBS -o "$OUT/fuzz_$t"
  mkdir -p "$OUT/corpus_$t"
  case $t in
    param_file) cp "$ROOT/data/vale-demo/DemoUser.kvx" "$ROOT/data/vale-demo/Filters/xparams.kvx" "$OUT/corpus_$t/" ;;
    ad603) cp "$ROOT/data/vale-demo/Filters/AD603.dat" "$OUT/corpus_$t/" ;;
    code_file) cp "$ROOT/data/vale-demo/TARDEMO.kvx" "$OUT/corpus_$t/" ;;
    filter_list) cp "$ROOT/data/vale-demo/Filters/filters.kvx" "$OUT/corpus_$t/" ;;
    filter_file) cp "$ROOT/data/vale-demo/Filters/lowpass.dat" "$OUT/corpus_$t/" ;;
    numbers) printf '0.125' > "$OUT/corpus_$t/x"; printf '$1F' > "$OUT/corpus_$t/h" ;;
  esac
  # A finding makes libFuzzer exit non-zero: stop there and show its report.
  if ! "$OUT/fuzz_$t" -max_total_time="$SECS" -max_len=40000 -print_final_stats=0 \
      -artifact_prefix="$OUT/crash_$t-" "$OUT/corpus_$t" >"$OUT/log_$t.txt" 2>&1; then
    tail -n 40 "$OUT/log_$t.txt"
    echo "fuzz_$t found a fault (reproducer in $OUT/crash_$t-*)"
    exit 1
  fi
  tail -n 1 "$OUT/log_$t.txt"
done
echo "all parsers fuzzed for ${SECS}s each without a finding"
