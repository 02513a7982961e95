#!/usr/bin/env bash
# Builds Tarvik and starts it. With no arguments it runs on the simulated controller
# (--simulate); any arguments are handed to tarvik instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build tarvik tarvik-cli
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--simulate)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat <<MSG
There is no display here, so Tarvik's window cannot open.
Run it under a virtual X server instead:
  xvfb-run -a build/app/tarvik ${args[*]}
(xvfb-run -a bash scripts/run.sh also starts the demo project database)
or try the command-line tool, e.g.:
  build/app/tarvik-cli --simulate version
MSG
  exit 2
fi
# A simulated run gets the demo project database (stopped again when Tarvik ends).
for a in "${args[@]}"; do
  if [ "$a" = --simulate ]; then
    if bash scripts/demo-db.sh up $$; then
      trap 'bash scripts/demo-db.sh down' EXIT
    else
      echo "The demo project database could not be started; the project browser will say so." >&2
    fi
    break
  fi
done
rc=0
build/app/tarvik "${args[@]}" || rc=$?
exit $rc
