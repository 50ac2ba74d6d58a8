#!/usr/bin/env bash
# lumbra.exe on three monitors: a nested X server (Xephyr) with three
# Xinerama heads side by side, the left one at negative coordinates, inside
# a virtual display of our own; Wine outside its virtual desktop in a
# private prefix (build/marker/wineprefix-monitors). Runs
# monitors_endtoend_test.exe there; screenshots go to artifacts/marker/.
# Expects a finished build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source marker/scripts/wine-session.sh
artifacts=$root/artifacts/marker
mkdir -p "$artifacts"
export LUMBRA_ARTIFACTS="Z:${artifacts//\//\\}"
export WINEPREFIX="$root/build/marker/wineprefix-monitors"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export TMPDIR="$root/build/marker/tmp-monitors"
mkdir -p "$WINEPREFIX" "$TMPDIR"

servers=()
stop() {
    wineserver -k >/dev/null 2>&1 </dev/null || true
    for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
        kill "${servers[$i]}" 2>/dev/null || true
        wait "${servers[$i]}" 2>/dev/null || true
    done
}
trap stop EXIT

start_x_server "$TMPDIR/display-outer" Xvfb -displayfd 3 -screen 0 3400x900x24 -nolisten tcp
servers+=("$X_SERVER_PID")
start_x_server "$TMPDIR/display-nested" Xephyr -origin 1024,0 -screen 1280x800x24 -origin 0,0 -screen 1024x768x24 \
    -origin 2304,0 -screen 1024x768x24 +xinerama -extension RANDR -ac -displayfd 3 -nolisten tcp
servers+=("$X_SERVER_PID")

wine_prefix_prepare "$root/marker/scripts/wine-monitors.reg"
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -p >/dev/null 2>&1 </dev/null
wine build/marker/bin/monitors_endtoend_test.exe </dev/null
