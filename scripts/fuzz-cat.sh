#!/bin/sh
# Builds the libFuzzer target of the CAT server's protocol and command table with clang++
# and runs it briefly: client bytes through the sessions against an in-memory transceiver.
#   scripts/fuzz-cat.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the code calls: the link
# and the runtime); it is configured and built when missing.
set -eu
SECS=${1:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$ROOT/build-fuzz-libs}
OUT=${FUZZ_OUT:-/tmp/tarvik-fuzz}
mkdir -p "$OUT"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_BENCH=OFF >/dev/null
fi
ninja -C "$BUILD" tarvik_link tarvik_common >/dev/null
QT_CFLAGS=$(pkg-config --cflags Qt6Core Qt6SerialPort)
QT_LIBS=$(pkg-config --libs Qt6Core Qt6SerialPort)
LIBS="$BUILD/link/libtarvik_link.a $BUILD/common/libtarvik_common.a"
FLAGS="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$ROOT $QT_CFLAGS"
t=cat
echo "== fuzz_$t"
clang++ $FLAGS "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/cat/rigctl_protocol.cpp" "$ROOT/cat/cat_modes.cpp" \
  "$ROOT/cat/cat_commands.cpp" "$ROOT/cat/cat_rig.cpp" "$ROOT/cat/cat_session.cpp" \
  "$ROOT/trxpanel/dds_status.cpp" "$ROOT/trxpanel/dds_command.cpp" "$ROOT/trxpanel/dds_shared.cpp" \
  $LIBS $QT_LIBS -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
# Seeds: a client's opening and a session of the common commands.
printf '\020\\chk_vfo\n\\dump_state\n\020v\nf\ns\nm\n\050F 7074000\nM LSB 1800\nT 1\nt\nl RFPOWER\n' > "$OUT/corpus_$t/open"
printf '\021+f\n;m\n|s\n\\get_lock_mode\nS 1 VFOB\nI 7076000\ni\nU RIT 1\nj\nq\n' > "$OUT/corpus_$t/extended"
# A finding makes libFuzzer exit non-zero: stop there and show its report.
if ! "$OUT/fuzz_$t" -max_total_time="$SECS" -max_len=4096 -print_final_stats=0 \
    -artifact_prefix="$OUT/crash_$t-" "$OUT/corpus_$t" >"$OUT/log_$t.txt" 2>&1; then
  tail -n 40 "$OUT/log_$t.txt"
  echo "fuzz_$t found a fault (reproducer in $OUT/crash_$t-*)"
  exit 1
fi
tail -n 1 "$OUT/log_$t.txt"
echo "the CAT protocol and command table fuzzed for ${SECS}s without a finding"
