#!/usr/bin/env bash
# Runs one test program of the marker with Wine's display scale set to
# <dpi>, inside the running test session (test.sh): the scale is written to
# the prefix's registry, the prefix's wineserver restarted so that every
# process reads it, and 96 DPI restored the same way afterwards.
# Usage: at-display-scale.sh <dpi> <test program> [arguments...]
set -euo pipefail
dpi=$1
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/marker/scripts/wine-session.sh"

wine_session_set_dpi "$dpi"
trap 'wine_session_set_dpi 96' EXIT
LUMBRA_EXPECTED_DPI=$dpi wine "$@"
