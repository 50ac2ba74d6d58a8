#!/usr/bin/env bash
# Runs one test program of the marker with Wine's display scale set to
# <dpi>, inside the marker session CTest gave it (scripts/lib/session.sh): the
# scale is written to the prefix's registry, the prefix's wineserver and
# desktop restarted so that every process reads it, and 96 DPI restored the
# same way afterwards.
# Usage: at-display-scale.sh <dpi> <test program> [arguments...]
set -euo pipefail
dpi=$1
shift
source "$(dirname "$0")/../../scripts/lib/session.sh"
session_enter_slot

# Wine reads the scale once per process, and its desktop keeps what it read.
set_dpi() {
    local scale="$TMPDIR/display-scale.reg"
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' \
        "$1" >"$scale"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
    session_wine_restart "$scale"
}

set_dpi "$dpi"
trap 'set_dpi 96' EXIT
LUMBRA_EXPECTED_DPI=$dpi wine "$@"
