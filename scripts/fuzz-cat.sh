#!/bin/sh
# Builds the libFuzzer target of the CAT server's protocol and command table with clang++
# and runs it briefly: client bytes through the sessions against an in-memory transceiver.
#   scripts/fuzz-cat.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is a CMake build of the project (for the libraries the code calls: the link
# and the runtime); it is configured and built when missing.
set -eu
SECS=${1:-20}
BUILD=${2:-}
. "$(dirname "$0")/lib/fuzz.sh"
fuzz_libs tarvik_corelib tarvik_sim tarvik_link tarvik_common
t=cat
echo "== fuzz_$t"
clang++ $FUZZ_FLAGS -fno-sanitize-recover=undefined $(pkg-config --cflags Qt6Core Qt6SerialPort) \
  "$ROOT/fuzz/fuzz_$t.cpp" "$ROOT/cat/rigctl_protocol.cpp" "$ROOT/cat/cat_modes.cpp" \
  "$ROOT/cat/cat_commands.cpp" "$ROOT/cat/cat_rig.cpp" "$ROOT/cat/cat_session.cpp" \
  "$ROOT/core/dds_status.cpp" "$ROOT/core/dds_command.cpp" "$ROOT/core/dds_shared.cpp" \
  "$ROOT/core/fm_slots.cpp" \
  $LIBS $(pkg-config --libs Qt6Core Qt6SerialPort) -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
# Seeds: a client's opening and a session of the common commands.
printf '\020\\chk_vfo\n\\dump_state\n\020v\nf\ns\nm\n\050F 7074000\nM LSB 1800\nT 1\nt\nl RFPOWER\n' > "$OUT/corpus_$t/open"
printf '\021+f\n;m\n|s\n\\get_lock_mode\nS 1 VFOB\nI 7076000\ni\nU RIT 1\nj\nq\n' > "$OUT/corpus_$t/extended"
printf '\022e\nE 2\ne\nh 1 1\n+h 7 0\nE 24\nh 24\n\\get_channel 3 1\nH 1 2\n' > "$OUT/corpus_$t/memories"
fuzz_run "$t" 4096
echo "the CAT protocol and command table fuzzed for ${SECS}s without a finding"
