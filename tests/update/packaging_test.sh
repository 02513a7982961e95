#!/usr/bin/env bash
# The release package's pieces that can be checked in any build, without root:
#   packaging_test.sh guard SOURCE BUILD   cpack's guard refuses all but a Release build
#                                          of a clean tree (a table of cases on scratch
#                                          git trees, then cpack itself in BUILD)
#   packaging_test.sh files SOURCE BUILD   the menu entry and the metainfo validate
#   packaging_test.sh completion SOURCE CLI  tarvik-cli's bash completion on CLI's commands
set -uo pipefail
what=$1 src=$2 arg=$3
failures=0
expect() {  # expect DESCRIPTION WANTED-RC PATTERN COMMAND...: rc, and PATTERN in the output
  local what=$1 want=$2 pattern=$3; shift 3
  local out rc
  out=$("$@" 2>&1); rc=$?
  if [ "$rc" -eq "$want" ] && grep -q -- "$pattern" <<<"$out"; then
    echo "ok: $what"
  else
    echo "FAILED: $what (status $rc, wanted $want; \"$pattern\" in:)"; echo "$out"
    failures=$((failures + 1))
  fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

guard() {
  local guard_file=$src/update/package_guard.cmake
  git init -q "$tmp/tree"
  echo one >"$tmp/tree/file"
  git -C "$tmp/tree" add file
  git -C "$tmp/tree" -c user.name=t -c user.email=t@t commit -q -m one
  mkdir -p "$tmp/plain"
  run() {  # run TYPE SANITIZE TREE
    cmake -DCPACK_TARVIK_BUILD_TYPE="$1" -DCPACK_TARVIK_SANITIZE="$2" \
      -DCPACK_TARVIK_SOURCE_DIR="$3" -P "$guard_file"
  }
  expect "a Release build of a clean tree is packed" 0 "" run Release OFF "$tmp/tree"
  expect "a Debug build is refused" 1 "build type Debug" run Debug OFF "$tmp/tree"
  expect "a RelWithDebInfo build is refused" 1 "build type RelWithDebInfo" run RelWithDebInfo OFF "$tmp/tree"
  expect "a build without a type is refused" 1 "no build type" run "" OFF "$tmp/tree"
  expect "a sanitizer build is refused" 1 "sanitizers" run Release ON "$tmp/tree"
  expect "a folder that is not a git tree is refused" 1 "not one" run Release OFF "$tmp/plain"
  echo two >"$tmp/tree/file"
  expect "a changed file is refused and named" 1 "M file" run Release OFF "$tmp/tree"
  git -C "$tmp/tree" checkout -q file
  echo new >"$tmp/tree/new"
  expect "a file not committed is refused and named" 1 "?? new" run Release OFF "$tmp/tree"
  rm "$tmp/tree/new"
  expect "committed again: packed" 0 "" run Release OFF "$tmp/tree"
  # cpack itself stops before it builds or packs anything.
  local build=$arg
  [ "$build" != - ] || return 0
  rm -f "$build/tarviksetup.deb"
  expect "cpack in this (non-Release) build says why it stops" 1 "made from a Release build only" \
    bash -c "cd '$build' && cpack"
  if [ -e "$build/tarviksetup.deb" ]; then
    echo "FAILED: cpack made a package all the same"; failures=$((failures + 1))
  fi
}

files() {
  local build=$arg
  expect "the menu entry validates" 0 "" \
    desktop-file-validate "$src/update/deb/org.example.morvanta.tarvik.desktop"
  expect "the metainfo validates" 0 "" \
    appstreamcli validate --no-net --pedantic "$build/deb/org.example.morvanta.tarvik.metainfo.xml"
}

completion() {
  local cli=$arg
  mkdir -p "$tmp/bin"
  ln -s "$cli" "$tmp/bin/tarvik-cli"
  complete_words() {  # complete_words WORD...: what TAB offers after the words
    PATH=$tmp/bin:$PATH bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      _tarvik_cli; echo "${COMPREPLY[*]}"' "$src/update/deb/tarvik-cli.bash-completion" "$@"
  }
  # Cases: words typed (the last one is being completed) | what is offered.
  while IFS='|' read -r words want; do
    read -r -a w <<<"$words"
    [ "${words: -1}" = " " ] && w+=("")
    expect "tarvik-cli $words<TAB> offers: $want" 0 "^$want\$" complete_words tarvik-cli "${w[@]}"
  done <<'EOF'
ee|eemem
--simulate --trace t.txt ee|eemem
dsp |set status telemetry
i2c dac |mixer read squarer
mox t|toggle
cal n|normalise
eemem blocks -|--defaults --out --vale
projects |access-code configure list password printout
--sim-fault u|unplug-after=
EOF
}

"$what"
[ "$failures" -eq 0 ]
