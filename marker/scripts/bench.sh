#!/usr/bin/env bash
# Builds the marker and prints the benchmark's figures (Wine, virtual
# display of its own, 1280 x 800 desktop: one marker session of
# scripts/lib/session.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash marker/scripts/build.sh >/dev/null
source scripts/lib/session.sh
session_begin
session_marker own
session_run wine build/marker/bin/markerbench.exe "$@" </dev/null
