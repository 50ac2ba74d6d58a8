#!/usr/bin/env bash
# Builds the updater and runs its tests (CTest) through the presets in
# updater/CMakePresets.json: "updater" (build/updater) by default, or the one
# named first, e.g. "updater-sanitize" (address and undefined-behaviour
# sanitizers, build/updater-sanitize). Further arguments go to ctest
# (e.g. -R fetcher). Before the tests, every header of the libraries is
# compiled on its own (CMake's header sets). GUI tests run on the offscreen
# platform; the start-up test and the tests under Wine start their own
# sessions (scripts/lib/session.sh). "updater-windows" (build/updater-windows)
# is the Windows build, with the libraries of scripts/windows-deps.sh; its
# tests run under Wine in the session "updater-windows". Screenshots and logs
# land in artifacts/updater/ (artifacts/updater-sanitize/, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=updater
case ${1:-} in updater*) preset=$1; shift ;; esac
mkdir -p "../artifacts/$preset"

session=()
[ "$preset" != updater-windows ] || session=(bash ../scripts/lib/session.sh updater-windows)

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
status=0
# Every header of the updater's libraries compiles on its own (checked once,
# by the native builds: the Windows lane is the longest of scripts/test.sh).
if [ "$preset" != updater-windows ]; then
    cmake --build --preset "$preset" --target all_verify_interface_header_sets || status=1
fi
"${session[@]}" ctest --preset "$preset" "$@" || status=1
echo "Updater test artefacts: $(cd "../artifacts/$preset" && pwd)"
exit $status
