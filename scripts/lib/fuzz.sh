# What every scripts/fuzz-*.sh shares: where things go, the project libraries a target
# links, and running a target briefly with its findings reported. Sourced, not run.
#   . "$(dirname "$0")/lib/fuzz.sh"   (after SECS and, optionally, BUILD are set)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-fuzz-libs}
OUT=${FUZZ_OUT:-/tmp/tarvik-fuzz}
mkdir -p "$OUT"
FUZZ_FLAGS="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I$ROOT"

# fuzz_libs TARGET...: builds the project's static libraries TARGET... (a plain build in
# $BUILD, configured when missing) and sets LIBS to their archives, in link order.
fuzz_libs() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_BENCH=OFF >/dev/null
  fi
  ninja -C "$BUILD" "$@" >/dev/null
  LIBS=""
  for lib in "$@"; do
    case $lib in
      tarvik_corelib) dir=core ;;
      *) dir=${lib#tarvik_} ;;
    esac
    LIBS="$LIBS $BUILD/$dir/lib$lib.a"
  done
}

# fuzz_run NAME MAX_LEN [LIBFUZZER_OPTION...]: runs $OUT/fuzz_NAME on $OUT/corpus_NAME for
# $SECS seconds. A finding makes libFuzzer exit non-zero: the script stops there and
# shows the report.
fuzz_run() {
  t=$1; max=$2; shift 2
  if ! "$OUT/fuzz_$t" -max_total_time="$SECS" -max_len="$max" -print_final_stats=0 "$@" \
      -artifact_prefix="$OUT/crash_$t-" "$OUT/corpus_$t" >"$OUT/log_$t.txt" 2>&1; then
    tail -n 40 "$OUT/log_$t.txt"
    echo "fuzz_$t found a fault (reproducer in $OUT/crash_$t-*)"
    exit 1
  fi
  tail -n 1 "$OUT/log_$t.txt"
}
