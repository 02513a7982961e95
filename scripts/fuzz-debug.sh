#!/bin/sh
# Builds the libFuzzer target of the debug monitor's reply parser with clang++ and runs
# it briefly.
#   scripts/fuzz-debug.sh [SECONDS]
# The parser is plain C++ with no library of the project beneath it.
set -eu
SECS=${1:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${FUZZ_OUT:-/tmp/tarvik-fuzz}
mkdir -p "$OUT"
FLAGS="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I$ROOT"
t=debug_reply
echo "== fuzz_$t"
clang++ $FLAGS "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/debug/debug_reply.cpp" "$ROOT/debug/debug_value.cpp" \
  -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
printf 'FwVersion,2.07,S,S\r\nKeyState,165,B,B\r\nCwOffset,-1,W,D\r\nAdc,512\r\nA,1,B,D,Extra\r\nEND,6\r\n' \
  > "$OUT/corpus_$t/vars"
printf 'PORTA,0,B,B\r\nPINB,5,B,B\r\nEND,2\r\n' > "$OUT/corpus_$t/ports"
printf 'END,0\r\n' > "$OUT/corpus_$t/end"
printf 'A,1,B,D\r\nB,2,W\r\rH\r\n' > "$OUT/corpus_$t/badend"
# A finding makes libFuzzer exit non-zero: stop there and show its report.
if ! "$OUT/fuzz_$t" -max_total_time="$SECS" -max_len=21000 -print_final_stats=0 \
    -artifact_prefix="$OUT/crash_$t-" "$OUT/corpus_$t" >"$OUT/log_$t.txt" 2>&1; then
  tail -n 40 "$OUT/log_$t.txt"
  echo "fuzz_$t found a fault (reproducer in $OUT/crash_$t-*)"
  exit 1
fi
tail -n 1 "$OUT/log_$t.txt"
echo "the debug reply parser fuzzed for ${SECS}s without a finding"
