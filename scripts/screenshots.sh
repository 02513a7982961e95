#!/usr/bin/env bash
# Makes the pictures in docs/images: the program against its simulated controller in a
# virtual X server, each run in a throwaway profile (no settings of a real run are
# touched). TARVIK_BIN names the program to use (default build/app/tarvik).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${TARVIK_BIN:-build/app/tarvik}
out=docs/images

# shot NAME WIDTH HEIGHT DELAY_MS ARGS...: the frame at WIDTH x HEIGHT, pictured DELAY_MS
# after start, after the --click steps in ARGS.
shot() {
  local name=$1 w=$2 h=$3 delay=$4
  shift 4
  local home
  home=$(mktemp -d)
  mkdir -p "$home/.config/morvanta" "$home/.local/share"
  mkdir -m 700 "$home/run"
  printf '[coordinates]\nmainformleft=0\nmainformtop=0\nmainformwidth=%s\nmainformheight=%s\n' \
    "$w" "$h" >"$home/.config/morvanta/Tarvik-simulated.conf"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0 \
    xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$bin" --simulate "$@" --screenshot-delay "$delay" --screenshot "$out/$name.png"
  rm -rf "$home"
}

# first NAME SCREEN_W SCREEN_H DELAY_MS ARGS...: a first start (nothing stored) on a
# screen of SCREEN_W x SCREEN_H: the frame takes the size it gives itself there.
first() {
  local name=$1 w=$2 h=$3 delay=$4
  shift 4
  local home
  home=$(mktemp -d)
  mkdir -p "$home/.config/morvanta" "$home/.local/share"
  mkdir -m 700 "$home/run"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0 \
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$bin" --simulate "$@" --screenshot-delay "$delay" --screenshot "$out/$name.png"
  rm -rf "$home"
}

first first_start 1366 768 2500
# The two panels on a 1366 x 768 laptop, arranged by Window > Tile.
first layout_1366x768 1366 768 6000 --click RzBitBtn_DDS --click RzBitBtn_DSP --click Menu_Tile
shot dds_panel 660 700 4000 --click RzBitBtn_DDS
shot dds_panel_transmitting 660 700 5000 --click RzBitBtn_DDS --click RzBitBtn_Mox
shot dds_panel_no_controller 660 700 5000 --click RzBitBtn_DDS --click Sim_Plugged
shot dsp_panel_receiving 1250 860 5000 --click RzBitBtn_DSP
# Transmit from the DDS panel; the DSP panel then opens over it (it does not fit beside).
shot dsp_panel_transmitting 1250 860 6000 --click RzBitBtn_DDS --click RzBitBtn_Mox --click RzBitBtn_DSP
shot dsp_panel_no_controller 1250 860 6000 --click RzBitBtn_DSP --click Sim_Plugged
