#!/usr/bin/env bash
# Builds the marker and runs every test program through Wine (CTest, the
# test preset "marker"), in a session of its own (scripts/lib/session.sh:
# a virtual display, the test prefix, one wineserver). Arguments go to
# ctest (e.g. -R endtoend). Before the tests, every header of the layers
# is compiled on its own (CMake's header sets). Screenshots and logs go to
# artifacts/marker/.
set -euo pipefail
cd "$(dirname "$0")/../.."
artifacts=$PWD/artifacts/marker
bash marker/scripts/build.sh

mkdir -p "$artifacts"
rm -f "$artifacts"/*.bmp "$artifacts"/*.png

status=0
# Every header of the layers compiles on its own.
(cd marker && cmake --build --preset marker --target all_verify_interface_header_sets) || status=1
(cd marker && bash ../scripts/lib/session.sh marker ctest --preset marker "$@") || status=$?

# Test programs write BMP, the one format they can write without help.
for bmp in "$artifacts"/*.bmp; do
    [ -e "$bmp" ] || continue
    /usr/bin/convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
exit $status
