#!/bin/sh
# Builds the RTF reader's libFuzzer target with clang++ and runs it briefly.
#   scripts/fuzz-reports.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is unused by this target (the reader needs only its own sources and Qt);
# it is accepted so that every fuzz script takes the same arguments.
set -eu
SECS=${1:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${FUZZ_OUT:-/tmp/tarvik-fuzz}
mkdir -p "$OUT"
QT_CFLAGS=$(pkg-config --cflags Qt6Core Qt6Gui)
QT_LIBS=$(pkg-config --libs Qt6Core Qt6Gui)
FLAGS="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I$ROOT $QT_CFLAGS"
t=rtf_reader
echo "== fuzz_$t"
clang++ $FLAGS "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/reports/rtf_codepages.cpp" "$ROOT/reports/rtf_reader.cpp" \
  "$ROOT/reports/rtf_writer.cpp" "$ROOT/reports/rtf_qt.cpp" $QT_LIBS -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
cp "$ROOT/tests/reports/data/"*.rtf "$OUT/corpus_$t/"
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red1\\green2\\blue3;}\\pard\\li720\\fi-360\\tx1200\\b\\cf1 a\\tab b\\u937?\\par}' \
  > "$OUT/corpus_$t/small.rtf"
# A finding makes libFuzzer exit non-zero: stop there and show its report.
if ! QT_QPA_PLATFORM=offscreen "$OUT/fuzz_$t" -max_total_time="$SECS" -max_len=40000 -rss_limit_mb=4096 \
    -print_final_stats=0 -artifact_prefix="$OUT/crash_$t-" "$OUT/corpus_$t" >"$OUT/log_$t.txt" 2>&1; then
  tail -n 40 "$OUT/log_$t.txt"
  echo "fuzz_$t found a fault (reproducer in $OUT/crash_$t-*)"
  exit 1
fi
tail -n 1 "$OUT/log_$t.txt"
echo "the RTF reader fuzzed for ${SECS}s without a finding"
