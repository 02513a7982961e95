#!/bin/sh
# Builds the libFuzzer target of the debug monitor's reply parser with clang++ and runs
# it briefly.
#   scripts/fuzz-debug.sh [SECONDS]
# The parser is plain C++ with no library of the project beneath it.
set -eu
SECS=${1:-20}
. "$(dirname "$0")/lib/fuzz.sh"
t=debug_reply
echo "== fuzz_$t"
clang++ $FUZZ_FLAGS "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/debug/debug_reply.cpp" "$ROOT/debug/debug_value.cpp" \
  -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
printf 'FwVersion,2.07,S,S\r\nKeyState,165,B,B\r\nCwOffset,-1,W,D\r\nAdc,512\r\nA,1,B,D,Extra\r\nEND,6\r\n' \
  > "$OUT/corpus_$t/vars"
printf 'PORTA,0,B,B\r\nPINB,5,B,B\r\nEND,2\r\n' > "$OUT/corpus_$t/ports"
printf 'END,0\r\n' > "$OUT/corpus_$t/end"
printf 'A,1,B,D\r\nB,2,W\r\rH\r\n' > "$OUT/corpus_$t/badend"
fuzz_run "$t" 21000
echo "the debug reply parser fuzzed for ${SECS}s without a finding"
