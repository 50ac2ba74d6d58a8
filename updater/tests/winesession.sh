#!/usr/bin/env bash
# Runs a command with a private Wine prefix and one persistent wineserver for
# its whole run, then stops that wineserver. No display is used: the programs
# run this way are console programs and batch files.
# Usage: winesession.sh WINE_FOLDER COMMAND [ARGUMENTS...]
# Exits with 77 (skipped) when Wine is not installed.
set -euo pipefail
wine_folder=$1
shift

command -v wine >/dev/null && command -v wineserver >/dev/null || { echo "wine not installed"; exit 77; }

export WINEPREFIX=$wine_folder/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TMPDIR=$wine_folder/tmp
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX" "$TMPDIR"
chmod 700 "$WINEPREFIX"

# Wine's helper processes keep inherited pipes open: all their stdio goes elsewhere.
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 </dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -u >/dev/null 2>&1 </dev/null
fi

"$@"
