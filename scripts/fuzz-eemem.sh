#!/bin/sh
# Builds the libFuzzer target of the QueltaEemem.ini reader with clang++ and runs it.
#   scripts/fuzz-eemem.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the reader calls); it
# is configured and built when missing.
set -eu
SECS=${1:-20}
BUILD=${2:-}
. "$(dirname "$0")/lib/fuzz.sh"
fuzz_libs tarvik_corelib tarvik_sim tarvik_link tarvik_common
t=eemem_ini
echo "== fuzz_$t"
# The reader's own sources are built into the target, so the fuzzer sees their coverage.
clang++ $FUZZ_FLAGS $(pkg-config --cflags Qt6Core Qt6SerialPort) \
  "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/core/eemem_ini.cpp" "$ROOT/common/ini_file.cpp" \
  "$ROOT/config/eemem_blocks.cpp" $LIBS $(pkg-config --libs Qt6Core Qt6SerialPort) -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
cp "$ROOT/data/vale-demo/QueltaEemem.ini" "$OUT/corpus_$t/"
printf '[PCA9555tasks]\nPCA9555_Task1_Label="  x "\n[RTC]\nLocalTimeOffset=-3.5\n' > "$OUT/corpus_$t/small"
# A byte-order mark before the first header, CR-only line ends, values that fall back.
printf '\357\273\277[rfconfig]\r\nddsclock=180000000,0\r\n' > "$OUT/corpus_$t/bom"
printf '[rfconfig]\rddsclock=1.8e8\r[PCA9555tasks]\rPCA9555_Task2_Operation=Set_Bits\r' > "$OUT/corpus_$t/cr-only"
fuzz_run "$t" 20000
echo "the QueltaEemem.ini reader fuzzed for ${SECS}s without a finding"
