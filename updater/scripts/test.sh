#!/usr/bin/env bash
# Builds the updater into build/updater and runs its tests. GUI tests run on
# the offscreen platform; the start-up test starts its own Xvfb display for
# real updater processes. Screenshots and logs land in artifacts/updater/.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
build=$repo/build/updater
artifacts=$repo/artifacts/updater
mkdir -p "$artifacts"

cmake -S updater -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATER_TEST_ARTIFACTS="$artifacts" >/dev/null
cmake --build "$build" -j2

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$build/xdg-runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Temporary files of the tests stay inside the build folder.
export TMPDIR=$build/tmp
mkdir -p "$TMPDIR"

status=0
(cd "$build" && ctest --output-on-failure --output-junit "$artifacts/ctest.xml") 2>&1 | tee "$artifacts/ctest.log" \
  || status=1
echo "Updater test artefacts: $artifacts"
exit $status
