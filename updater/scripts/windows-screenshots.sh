#!/usr/bin/env bash
# The Windows build's window at 150 % and 200 % display scale: the demo's
# update (the sample release from a local FTP server) run by
# dist/windows/download.exe under Wine, on a virtual display, with the
# prefix's DPI at 144 and 192 and Chinese text drawn by the system's CJK font
# (Wine's font link from Tahoma). The client area of each finished window is
# saved to artifacts/updater/windows-<dpi>dpi.png; --docs also copies them to
# docs/.
# Needs the Windows build and dist/windows (bash updater/scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
work=$repo/build/updater-windows/screenshots
artifacts=$repo/artifacts/updater
[ -f dist/windows/download.exe ] || { echo "windows-screenshots: no dist/windows/download.exe: run bash scripts/windows-dist.sh" >&2; exit 1; }

(cd updater && cmake --preset updater >/dev/null && cmake --build --preset updater --target manifest-tool >/dev/null)
rm -rf "$work/server" "$work/app"
mkdir -p "$work/server" "$artifacts"
cp -a updater/sample/release "$work/server/~repair"
"$repo/build/updater/manifest-tool" "$work/server/~repair" "$work/QNAPP.xml" >/dev/null 2>&1
mv "$work/QNAPP.xml" "$work/server/~repair/QNAPP.xml"

source scripts/lib/session.sh
session_begin
session_ftp_server "$work/server" demo demo-password
base="ftp://demo:demo-password@127.0.0.1:$SESSION_FTP_PORT/"
session_display 1600x1000x24
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
session_wine "$work/prefix"

# settings DPI: the prefix's display scale and the font link for Chinese.
settings() {
    printf '%s\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Control Panel\Desktop]' \
        "\"LogPixels\"=dword:$(printf '%08x' "$1")" '' \
        '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' \
        "\"Tahoma\"=hex(7):$(printf 'wqy-microhei.ttc,WenQuanYi Micro Hei\0\0' | iconv -t UTF-16LE | od -An -tx1 -v |
            tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /,/g')" >"$work/settings.reg"
    echo "$work/settings.reg"
}

for dpi in 144 192; do
    session_wine_restart "$(settings "$dpi")"
    rm -rf "$work/app"
    cp -a updater/sample/app "$work/app"
    cp -a dist/windows/. "$work/app/"
    (cd "$work/app" && exec wine download.exe "$base") >/dev/null 2>&1 &
    updater=$!
    session_adopt "$updater"
    # Installed once the release's changelog is in place; then the window
    # paints its final state.
    for _ in $(seq 1 300); do
        cmp -s "$work/app/changelog.txt" "$work/server/~repair/changelog.txt" && break
        sleep 0.1
    done
    sleep 2
    window=$(xdotool search --onlyvisible --name 'Tavro' 2>/dev/null | head -n 1 || true)
    /usr/bin/import -window "${window:-root}" "$work/window.png"
    # The client area only: the 650 x 380 window at the display's scale,
    # inside the frame Wine draws (on Windows the system draws it).
    size=$(/usr/bin/identify -format '%w %h' "$work/window.png")
    width=${size% *} height=${size#* }
    client_width=$((650 * dpi / 96)) client_height=$((380 * dpi / 96))
    border=$(((width - client_width) / 2))
    /usr/bin/convert "$work/window.png" -crop "${client_width}x${client_height}+$border+$((height - client_height - border))" +repage \
        "$artifacts/windows-${dpi}dpi.png"
    echo "windows-screenshots: $artifacts/windows-${dpi}dpi.png"
    kill "$updater" 2>/dev/null || true
    wait "$updater" 2>/dev/null || true
    if [ "${1:-}" = --docs ]; then
        cp "$artifacts/windows-${dpi}dpi.png" "docs/updater-windows-${dpi}dpi.png"
    fi
done
