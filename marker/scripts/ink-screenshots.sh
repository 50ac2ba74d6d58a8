#!/usr/bin/env bash
# Makes the README's picture of crisp and smooth ink side by side
# (docs/ink-crisp-and-smooth.png): the end-to-end test that draws it runs in
# a compositing session (scripts/lib/session.sh), where Wine blends
# per-pixel alpha, at 100 % and at 200 % display scale; the two pictures
# are put one above the other.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash marker/scripts/build.sh >/dev/null
pictures=$PWD/build/marker/ink-screenshots
rm -rf "$pictures"
for dpi in 96 192; do
    mkdir -p "$pictures/$dpi"
    LUMBRA_ARTIFACTS="Z:$pictures/$dpi" bash scripts/lib/session.sh compositing \
        bash marker/scripts/at-display-scale.sh "$dpi" build/marker/bin/smooth_endtoend_test.exe \
        --gtest_filter='*SideBySide*'
done
# A white gap of 12 rows under the 100 % picture.
/usr/bin/convert \( "$pictures/96/ink-crisp-and-smooth.bmp" -background white -gravity south -splice 0x12 \) \
    "$pictures/192/ink-crisp-and-smooth.bmp" -gravity west -append -strip docs/ink-crisp-and-smooth.png
echo "docs/ink-crisp-and-smooth.png"
