#!/bin/sh
# Builds the RTF reader's libFuzzer target with clang++ and runs it briefly.
#   scripts/fuzz-reports.sh [SECONDS] [BUILD_DIR]
# BUILD_DIR is unused by this target (the reader needs only its own sources and Qt);
# it is accepted so that every fuzz script takes the same arguments.
set -eu
SECS=${1:-20}
. "$(dirname "$0")/lib/fuzz.sh"
t=rtf_reader
echo "== fuzz_$t"
clang++ $FUZZ_FLAGS $(pkg-config --cflags Qt6Core Qt6Gui) "$ROOT/fuzz/fuzz_$t.cpp" \
  "$ROOT/reports/rtf_codepages.cpp" "$ROOT/reports/rtf_reader.cpp" "$ROOT/reports/rtf_writer.cpp" \
  "$ROOT/reports/rtf_qt.cpp" $(pkg-config --libs Qt6Core Qt6Gui) -o "$OUT/fuzz_$t"
mkdir -p "$OUT/corpus_$t"
cp "$ROOT/tests/reports/data/"*.rtf "$OUT/corpus_$t/"
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red1\\green2\\blue3;}\\pard\\li720\\fi-360\\tx1200\\b\\cf1 a\\tab b\\u937?\\par}' \
  > "$OUT/corpus_$t/small.rtf"
# The hostile shapes (tests/reports/rtf_shapes.h), small: a long font table met by text
# in a font it lacks, a long list override table met by list paragraphs, one ruler of
# 64 tab stops over many paragraphs, groups around every character.
c="$OUT/corpus_$t"
{ printf '{\\rtf1\\ansi{\\fonttbl'; i=0
  while [ $i -lt 600 ]; do printf '{\\f%d\\fcharset204 F%d;}' $i $i; i=$((i+1)); done
  printf '}\\f99999 '; head -c 20000 /dev/zero | tr '\000' '\001'; printf '}'; } > "$c/fonts-controls.rtf"
{ printf '{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23}}}{\\*\\listoverridetable'; i=0
  while [ $i -lt 600 ]; do printf '{\\listoverride\\listid1\\ls1}'; i=$((i+1)); done
  printf '}'; i=0; while [ $i -lt 1500 ]; do printf '\\ls1 x\\par '; i=$((i+1)); done; printf '}'; } > "$c/list-overrides.rtf"
{ printf '{\\rtf1\\pard'; i=1; while [ $i -le 64 ]; do printf '\\tx%d' $((i*100)); i=$((i+1)); done
  printf ' '; i=0; while [ $i -lt 3000 ]; do printf 'x\\par '; i=$((i+1)); done; printf '}'; } > "$c/tab-stops.rtf"
{ printf '{\\rtf1\\pard\\tx100\\tx200\\tx300 '; i=0
  while [ $i -lt 3000 ]; do printf '{{{x}}}'; i=$((i+1)); done; printf '}'; } > "$c/deep-groups.rtf"
export QT_QPA_PLATFORM=offscreen
fuzz_run "$t" 40000 -rss_limit_mb=4096
echo "the RTF reader fuzzed for ${SECS}s without a finding"
