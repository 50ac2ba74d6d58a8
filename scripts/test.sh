#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs every test.
# Artefacts (screenshots, logs) land in artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
status=0
bash marker/scripts/test.sh || status=1
bash updater/scripts/test.sh || status=1
exit $status
