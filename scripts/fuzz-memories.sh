#!/bin/sh
# Builds the libFuzzer target of the memories window's CSV import and paste with clang++
# and runs it briefly.
#   scripts/fuzz-memories.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the code calls); it is
# configured and built when missing.
set -eu
SECS=${1:-20}
BUILD=${2:-}
. "$(dirname "$0")/lib/fuzz.sh"
fuzz_libs tarvik_corelib tarvik_sim tarvik_link tarvik_common
t=memory_csv
echo "== fuzz_$t"
clang++ $FUZZ_FLAGS $(pkg-config --cflags Qt6Core Qt6SerialPort) \
  "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/memories/memory_csv.cpp" "$ROOT/memories/memory_values.cpp" \
  "$ROOT/memories/memory_table.cpp" "$ROOT/core/fm_slots.cpp" \
  $LIBS $(pkg-config --libs Qt6Core Qt6SerialPort) -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
printf 'Location,Name,Frequency,Duplex,Mode,Comment\r\n1,,7.074,,USB,filter=1\r\n56,,0.5,,Auto,mode=7\r\n' > "$OUT/corpus_$t/chirp"
printf '\357\273\277Slot;Frequency (MHz);Mode;Colour\r\nmem67.2;7,074;CWL;Red\r\n"vfo.1";"3.5";;\r\n' > "$OUT/corpus_$t/plain"
printf '7.1\tUSB\tNarrow\n14.2\tCW\n' > "$OUT/corpus_$t/paste"
fuzz_run "$t" 8192
echo "the memory list import and paste fuzzed for ${SECS}s without a finding"
