#!/usr/bin/env bash
# Builds lumbra.exe and runs it under Wine. With a display (DISPLAY set)
# it runs there until its toolbar is closed. Without one it runs in a
# virtual display of its own, draws a few strokes with xdotool and saves
# a screenshot to artifacts/marker/demo.png, then ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash marker/scripts/build.sh >/dev/null
source scripts/lib/session.sh
session_begin

if [ -n "${DISPLAY:-}" ] && [ "${LUMBRA_OWN_DISPLAY:-0}" != 1 ]; then
    session_marker given
    echo "lumbra is running: pick a tool on its toolbar and draw; right click to stop drawing."
    wine build/marker/bin/lumbra.exe </dev/null
    exit 0
fi

session_marker own
mkdir -p artifacts/marker
wine build/marker/bin/lumbra.exe >/dev/null 2>&1 </dev/null &
lumbra=$!

# Waits for the toolbar (top right), then draws with real (X) input.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"lumbra.exe"' && break
    sleep 0.1
done
sleep 2
drag() {  # x1 y1 x2 y2
    xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $(( $1 + ($3 - $1) * i / 10 )) $(( $2 + ($4 - $2) * i / 10 )) sleep 0.03
    done
    xdotool mouseup 1 sleep 0.2
}
click() { xdotool mousemove "$1" "$2" sleep 0.1 click 1 sleep 0.3; }
# Positions on the toolbar as it opens in the 1280 x 800 desktop.
click 897 55; drag 100 100 300 200                      # filled rectangle, blue
click 894 91; click 867 55; drag 350 140 700 320        # red line
click 1150 83; click 927 55; drag 420 380 760 560       # thick rectangle
click 950 91; click 957 55; drag 820 200 1180 460       # blue ellipse
click 908 91; click 836 55; drag 120 620 560 720        # yellow highlighter
click 1023 55; drag 200 80 200 230                      # eraser through the rectangle
xdotool mousemove 1000 760 sleep 0.5
/usr/bin/import -window root artifacts/marker/demo.png
echo "Screenshot: artifacts/marker/demo.png"
xdotool mousemove 1000 760 click 3 sleep 0.3   # right click: drawing off
xdotool key Escape sleep 0.5 || true
kill "$lumbra" 2>/dev/null || true
wait "$lumbra" 2>/dev/null || true
