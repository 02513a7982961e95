#!/bin/sh
# Builds the libFuzzer target of the QueltaEemem.ini reader with clang++ and runs it.
#   scripts/fuzz-eemem.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the reader calls); it
# is configured and built when missing.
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
FLAGS="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I$ROOT $QT_CFLAGS"
t=eemem_ini
echo "== fuzz_$t"
# The reader's own sources are built into the target, so the fuzzer sees their coverage.
clang++ $FLAGS "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/core/eemem_ini.cpp" "$ROOT/common/ini_file.cpp" \
  "$ROOT/config/eemem_blocks.cpp" $LIBS $QT_LIBS -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
cp "$ROOT/data/vale-demo/QueltaEemem.ini" "$OUT/corpus_$t/"
printf '[PCA9555tasks]\nPCA9555_Task1_Label="  x "\n[RTC]\nLocalTimeOffset=-3.5\n' > "$OUT/corpus_$t/small"
# A finding makes libFuzzer exit non-zero: stop there and show its report.
if ! "$OUT/fuzz_$t" -max_total_time="$SECS" -max_len=20000 -print_final_stats=0 \
    -artifact_prefix="$OUT/crash_$t-" "$OUT/corpus_$t" >"$OUT/log_$t.txt" 2>&1; then
  tail -n 40 "$OUT/log_$t.txt"
  echo "fuzz_$t found a fault (reproducer in $OUT/crash_$t-*)"
  exit 1
fi
tail -n 1 "$OUT/log_$t.txt"
echo "the QueltaEemem.ini reader fuzzed for ${SECS}s without a finding"
