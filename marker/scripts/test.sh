#!/usr/bin/env bash
# Builds the marker and runs every test program through Wine, on a virtual
# X display of its own. Screenshots and logs go to artifacts/marker/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
artifacts=$root/artifacts/marker
bash marker/scripts/build.sh

mkdir -p "$artifacts"
rm -f "$artifacts"/*.bmp "$artifacts"/*.png
# Test programs write their screenshots (BMP) here, as a Windows path.
export LUMBRA_ARTIFACTS="Z:${artifacts//\//\\}"

source marker/scripts/wine-session.sh
LUMBRA_OWN_DISPLAY=1 wine_session_start "$root"
trap wine_session_stop EXIT

# A test that fails is run once more before it counts as failed: on a loaded
# machine Wine now and then drops an injected click of the end-to-end tests.
# A real fault fails both runs.
status=0
ctest --test-dir build/marker --output-on-failure --timeout 300 --repeat until-pass:2 \
    --output-log "$artifacts/ctest.log" "$@" || status=$?

# The marker on several monitors needs a session of its own (Wine outside
# its virtual desktop, on Xephyr); it runs with the whole suite, and once
# more before it counts as failed, like the tests above.
if [ $# -eq 0 ]; then
    bash marker/scripts/test-monitors.sh >"$artifacts/monitors.log" 2>&1 ||
        bash marker/scripts/test-monitors.sh >"$artifacts/monitors.log" 2>&1 || {
        status=1
        cat "$artifacts/monitors.log"
    }
fi

for bmp in "$artifacts"/*.bmp; do
    [ -e "$bmp" ] || continue
    /usr/bin/convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
exit $status
