#!/usr/bin/env bash
# Cross-builds lumbra.exe, its test programs and its benchmark (64-bit)
# into build/marker/bin, through the presets in marker/CMakePresets.json
# (configured every time, so a changed option takes effect).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset marker >/dev/null
cmake --build --preset marker
