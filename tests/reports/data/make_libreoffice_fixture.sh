#!/bin/sh
# Remakes libreoffice_fixture.rtf: the HTML source imported into the word processor's
# text document and saved by it as RTF. Needs soffice (scripts/install-deps.sh).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
HOME=$TMP soffice --headless --norestore -env:UserInstallation=file://$TMP/profile \
  --infilter="HTML (StarWriter)" --convert-to "rtf:Rich Text Format" --outdir "$TMP/out" \
  "$HERE/libreoffice_source.html" >/dev/null 2>&1
cp "$TMP/out/libreoffice_source.rtf" "$HERE/libreoffice_fixture.rtf"
