#!/bin/sh
# Runs the scripted wire session (tests/session/wire_session.cpp) of the program on real
# time against the simulated bench and compares its trace with the one kept in
# tests/session/baseline.trace: the same bytes in the same order, every documented pause
# in its place (scripts/wire_compare.py).
#   scripts/wire-session.sh [BUILD_DIR] [TRACE]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TARVIK_TEST_BUILD:-$ROOT/build-asan}}
TRACE=${2:-$(mktemp --suffix=.trace)}
ninja -C "$BUILD" tarvik_wire_session >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  "$BUILD/tests/tarvik_wire_session" "$TRACE"
echo "== trace: $TRACE"
python3 "$ROOT/scripts/wire_compare.py" "$ROOT/tests/session/baseline.trace" "$TRACE"
