#!/usr/bin/env bash
# Fails when a C++ file of either program is not laid out as its
# .clang-format says; `bash scripts/check-format.sh --fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'marker/*.cpp' 'marker/*.h' 'updater/*.cpp' 'updater/*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
    echo "Formatting: ${#files[@]} files as .clang-format says"
fi
