#!/usr/bin/env bash
# Shows a real update: a local FTP server (127.0.0.1, with a user and a
# password) serves the sample release, and `download` brings an out-of-date
# copy of the sample application folder up to date. The window appears on
# $DISPLAY when there is one; otherwise it runs in a virtual display and a
# screenshot is saved to artifacts/updater/demo-update.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
build=${UPDATER_BUILD_DIR:-$repo/build/updater}
demo=$build/demo
artifacts=$repo/artifacts/updater

cmake -S updater -B "$build" >/dev/null
cmake --build "$build" -j2 --target download manifest-tool >/dev/null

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

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# FTP server: prints its port once it listens.
exec {server_out}< <(exec /usr/bin/python3 updater/tests/ftpserver.py --root "$demo/server" \
  --user demo --password demo-password 2>/dev/null)
pids+=($!)
read -r -t 20 -u "$server_out" port
base="ftp://demo:demo-password@127.0.0.1:$port/"

echo "Application folder before the update ($demo/app):"
(cd "$demo/app" && find . -type f ! -name download.exe | sort | sed 's/^/  /')

export XDG_RUNTIME_DIR=$build/xdg-runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log=$artifacts/demo-update.log

# The updater's exit code says how its run ended (README): 0 when it installed the update.
code=0
if [ -n "${DISPLAY:-}" ]; then
  echo "The updater window opens on $DISPLAY; close it when the update is done."
  (cd "$demo/app" && QT_LOGGING_RULES=default.debug=true ./download.exe "$base") 2>"$log" || code=$?
else
  exec {xvfb_fd}< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
  pids+=($!)
  read -r -t 20 -u "$xvfb_fd" display
  (cd "$demo/app" && DISPLAY=:$display QT_QPA_PLATFORM=xcb QT_LOGGING_RULES=default.debug=true \
    exec ./download.exe "$base") 2>"$log" &
  updater=$!
  pids+=($updater)
  # The start button (green, centred near the bottom of the 650 x 380 window)
  # shows once the update is installed; the run may also end on its own.
  start_x=325 start_y=347
  window=
  for _ in $(seq 1 300); do
    kill -0 "$updater" 2>/dev/null || break
    window=${window:-$(DISPLAY=:$display xdotool search --onlyvisible --name 'Tavro' 2>/dev/null | head -n 1 || true)}
    if [ -n "$window" ] && DISPLAY=:$display /usr/bin/import -window "$window" -crop "1x1+$start_x+$start_y" \
        -depth 8 txt:- 2>/dev/null | grep -q '(67,152,84'; then
      break
    fi
    sleep 0.1
  done
  sleep 0.5 # let the window finish painting its final state
  DISPLAY=:$display /usr/bin/import -window "${window:-root}" "$artifacts/demo-update.png"
  echo "Screenshot of the finished update: $artifacts/demo-update.png"
  # Press the start button: the updated main program starts and the updater ends.
  DISPLAY=:$display xdotool mousemove --window "${window:-0}" $start_x $start_y click 1 2>/dev/null || true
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
