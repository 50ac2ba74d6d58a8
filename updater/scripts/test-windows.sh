#!/usr/bin/env bash
# The updater's Windows lane: the Windows libraries (scripts/windows-deps.sh:
# built once, then taken from its cache), the Windows build and its tests
# under Wine (updater/scripts/test.sh updater-windows), then dist/windows/
# with its import check (scripts/windows-dist.sh), and the copied
# download.exe asked for its version under Wine. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows-deps.sh
status=0
bash updater/scripts/test.sh updater-windows "$@" || status=1
if bash scripts/windows-dist.sh; then
    version=$(bash scripts/lib/session.sh wine build/updater-windows/dist-check wine dist/windows/download.exe --version |
        tr -d '\r') || true
    if [[ $version =~ ^download\ [0-9] ]]; then
        echo "dist/windows/download.exe --version under Wine: $version"
    else
        echo "dist/windows/download.exe --version under Wine printed \"$version\", not its version" >&2
        status=1
    fi
else
    status=1
fi
exit $status
