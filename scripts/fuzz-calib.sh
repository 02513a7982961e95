#!/bin/sh
# Builds the libFuzzer target of the calibration arithmetic with clang++ and runs it
# briefly: arbitrary 848-byte records through the normalisation, the threshold tables,
# the controller packet and the summary.
#   scripts/fuzz-calib.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the code calls: settings,
# runtime); it is configured and built when missing.
set -eu
SECS=${1:-20}
BUILD=${2:-}
. "$(dirname "$0")/lib/fuzz.sh"
fuzz_libs tarvik_corelib tarvik_sim tarvik_link tarvik_common
t=calib
echo "== fuzz_$t"
clang++ $FUZZ_FLAGS -fno-sanitize-recover=undefined $(pkg-config --cflags Qt6Core Qt6SerialPort) \
  "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/calib/cal_record.cpp" "$ROOT/calib/cal_normalise.cpp" \
  "$ROOT/calib/cal_summary_parts.cpp" "$ROOT/calib/cal_summary.cpp" \
  "$ROOT/reports/rtf_writer.cpp" "$ROOT/reports/rtf_reader.cpp" "$ROOT/reports/rtf_codepages.cpp" $LIBS $(pkg-config --libs Qt6Core Qt6SerialPort) -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
cp "$ROOT/data/Caldata/Demo_100W.fwd" "$ROOT/data/Caldata/Demo_100W.ref" "$OUT/corpus_$t/"
fuzz_run "$t" 1696
echo "the calibration arithmetic fuzzed for ${SECS}s without a finding"
