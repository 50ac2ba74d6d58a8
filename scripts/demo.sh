#!/usr/bin/env bash
# Installs what is missing, then shows both programs at work:
# the updater updating a sample application folder from a local FTP server,
# then the marker on the display (or in a virtual display, with screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash updater/scripts/demo.sh
bash marker/scripts/demo.sh
