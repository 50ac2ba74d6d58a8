#!/usr/bin/env bash
# Shows a real update: a local FTP server (127.0.0.1, with a user and a
# password) serves the sample release, and `download` brings an out-of-date
# copy of the sample application folder up to date. The window appears on
# $DISPLAY when there is one; otherwise it runs in a virtual display and a
# screenshot is saved to artifacts/updater/demo-update.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
build=$repo/build/updater
demo=$build/demo
artifacts=$repo/artifacts/updater

(cd updater && cmake --preset updater >/dev/null && cmake --build --preset updater --target download manifest-tool >/dev/null)

# The release as the server holds it, with its manifest written by the manifest tool.
rm -rf "$demo"
mkdir -p "$demo/server" "$artifacts"
cp -a updater/sample/release "$demo/server/~repair"
# Written beside the release first, so that it does not list itself.
"$build/manifest-tool" "$demo/server/~repair" "$demo/QNAPP.xml" >/dev/null 2>&1
mv "$demo/QNAPP.xml" "$demo/server/~repair/QNAPP.xml"

# The application folder, out of date, with the updater's own program in it.
cp -a updater/sample/app "$demo/app"
cp "$build/download" "$demo/app/download.exe"

source scripts/lib/session.sh
session_begin
session_ftp_server "$demo/server" demo demo-password
base="ftp://demo:demo-password@127.0.0.1:$SESSION_FTP_PORT/"

echo "Application folder before the update ($demo/app):"
(cd "$demo/app" && find . -type f ! -name download.exe | sort | sed 's/^/  /')

session_runtime_dir "$build/xdg-runtime"
log=$artifacts/demo-update.log

# The updater's exit code says how its run ended (README): 0 when it installed the update.
code=0
if [ -n "${DISPLAY:-}" ]; then
  echo "The updater window opens on $DISPLAY; close it when the update is done."
  (cd "$demo/app" && QT_LOGGING_RULES=default.debug=true ./download.exe "$base") 2>"$log" || code=$?
else
  session_display 1024x768x24
  (cd "$demo/app" && QT_QPA_PLATFORM=xcb QT_LOGGING_RULES=default.debug=true \
    exec ./download.exe "$base") 2>"$log" &
  updater=$!
  session_adopt "$updater"
  # The start button (green, centred near the bottom of the 650 x 380 window)
  # shows once the update is installed; the run may also end on its own.
  start_x=325 start_y=347
  window=
  for _ in $(seq 1 300); do
    kill -0 "$updater" 2>/dev/null || break
    window=${window:-$(xdotool search --onlyvisible --name 'Tavro' 2>/dev/null | head -n 1 || true)}
    if [ -n "$window" ] && /usr/bin/import -window "$window" -crop "1x1+$start_x+$start_y" \
        -depth 8 txt:- 2>/dev/null | grep -q '(67,152,84'; then
      break
    fi
    sleep 0.1
  done
  sleep 0.5 # let the window finish painting its final state
  /usr/bin/import -window "${window:-root}" "$artifacts/demo-update.png"
  echo "Screenshot of the finished update: $artifacts/demo-update.png"
  # Press the start button: the updated main program starts and the updater ends.
  xdotool mousemove --window "${window:-0}" $start_x $start_y click 1 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$updater" 2>/dev/null || break
    sleep 0.1
  done
  kill "$updater" 2>/dev/null || true
  wait "$updater" || code=$?
fi

echo "Application folder after the update:"
(cd "$demo/app" && find . -type f ! -name download.exe ! -name 'QN.*' | sort | sed 's/^/  /')
echo "Updater log: $log"
[ "$code" -eq 0 ] || { echo "The update did not complete (exit code $code)." >&2; exit 1; }
