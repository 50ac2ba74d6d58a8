#!/usr/bin/env bash
# Reads the product version of every version fixture through the Windows
# version-information functions under Wine, then has the portable reader's
# test compare its own results with them.
# Usage: windowsversions.sh WINE_FOLDER QUERY_EXE FIXTURES_DIR READER_TEST
# Exits with 77 (skipped) when Wine is not installed.
set -euo pipefail
wine_folder=$1 query=$2 fixtures=$3 reader_test=$4

command -v wine >/dev/null && command -v wineserver >/dev/null || { echo "wine not installed"; exit 77; }

# A private prefix; no display is needed for a console program.
export WINEPREFIX=$wine_folder/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TMPDIR=$wine_folder/tmp
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX" "$TMPDIR"
chmod 700 "$WINEPREFIX"

# Wine's helper processes keep inherited pipes open: all stdio goes elsewhere.
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 </dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -u >/dev/null 2>&1 </dev/null
fi

results=$wine_folder/windows-versions.tsv
cd "$fixtures"
files=(*.exe notaprogram.txt missing.exe)
wine "$query" "${files[@]}" >"$results" </dev/null 2>/dev/null
echo "Windows functions under Wine:"
sed 's/^/  /' "$results"

WINDOWS_VERSIONS_FILE=$results "$reader_test" sameAsWindowsFunctions
