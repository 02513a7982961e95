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
or try the command-line tool, e.g.:
  build/app/tarvik-cli --simulate version
MSG
  exit 2
fi
exec build/app/tarvik "${args[@]}"
