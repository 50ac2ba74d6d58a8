#!/usr/bin/env bash
# Builds the marker and prints the benchmark's figures (Wine, virtual
# display of its own, 1280 x 800 desktop).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
bash marker/scripts/build.sh >/dev/null
source marker/scripts/wine-session.sh
LUMBRA_OWN_DISPLAY=1 wine_session_start "$root"
trap wine_session_stop EXIT
wine build/marker/bin/markerbench.exe "$@" </dev/null
