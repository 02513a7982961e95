#!/usr/bin/env bash
# Installs, with apt-get, only the Debian packages Tarvik needs that are missing.
# Quick when everything is there. Run as root (or with sudo available).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libgl1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  qt6-webengine-dev qt6-pdf-dev libcurl4-openssl-dev libsodium-dev python3-pyftpdlib python3-openssl openssl
  poppler-utils
  # the decimal-comma locale (de_DE.UTF-8) the tests build with localedef
  locales
  libhamlib-utils
  # memories: CHIRP, whose generic CSV driver reads and writes the files the CHIRP peer
  # test exchanges with us (Debian's /usr/bin/python3 imports it without a display)
  chirp
  # reports: the word processor the RTF tests exchange documents with; metric twins of
  # the fonts reports name (Arial, Times New Roman, Courier New)
  libreoffice-writer-nogui fonts-liberation2
  libqt6sql6-mysql mariadb-server mariadb-client
  # the release package: made (help2man, dpkg-dev, file), checked (lintian,
  # desktop-file-utils, appstream) and tried on a clean Debian 12 (mmdebstrap)
  help2man dpkg-dev file lintian desktop-file-utils appstream mmdebstrap
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
