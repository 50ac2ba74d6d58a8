#!/usr/bin/env bash
# Builds the marker and prints the benchmark's figures (Wine, virtual
# display of its own, 1280 x 800 desktop).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash marker/scripts/build.sh >/dev/null
bash scripts/lib/session.sh marker wine build/marker/bin/markerbench.exe "$@" </dev/null
